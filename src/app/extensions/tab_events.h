// The events extensions' pages hear of the app's tabs, windows and their
// main frames' navigations, as plain data from what the host knows before
// and after a change. Each is {"type": "tabEvent", "name": "tabs.onUpdated",
// "args": [...]}, the listeners' arguments in order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/extensions/extension_tabs.h"
#include "shell/view_loads.h"

namespace vyre::extensions {

// What a tab's listeners last heard of it.
struct TabState {
    std::string url, title;
    bool loading = false;
};
TabState tab_state(const TabInfo& tab);

nlohmann::json tab_event(const std::string& name, nlohmann::json args);

// What a registration tells, in order: each pruned tab removed, then for
// a view not registered before the window opened (the first time), the new
// tab created and activated, its window focused.
std::vector<nlohmann::json> registration_events(const Registration& registration, const TabInfo& tab,
                                                const nlohmann::json& window);

// tabs.onUpdated for the change from `before` to `now`, with a changeInfo
// of what changed (status, url, title); none when nothing did.
std::optional<nlohmann::json> update_event(const TabState& before, const TabInfo& now);

// One step of a tab's main-frame load, for webNavigation.
struct NavigationStep {
    shell::LoadStep step = shell::LoadStep::Started;
    int tab_id = 0;
    std::string url, error;
    double time_stamp = 0;  // milliseconds since the epoch
    // Finished: the end of a load that failed, which completes nothing.
    bool failed = false;
};
std::vector<nlohmann::json> navigation_events(const NavigationStep& step);

}  // namespace vyre::extensions
