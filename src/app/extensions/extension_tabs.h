// The windows and tabs extensions see: the whole program is one window,
// every extension-enabled web view of it a tab, the active tab the one in
// the key window. Plain data; the host supplies the facts of each view.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vyre::extensions {

using ViewId = std::uint64_t;

// What the host knows of one registered web view now.
struct ViewFacts {
    bool alive = false;  // the web view still exists
    bool in_key_window = false;
    std::string url, title;
    bool loading = false;
    int width = 0, height = 0;
};
using ViewLookup = std::function<ViewFacts(ViewId)>;

// The one window's id as the API shows it.
inline constexpr int kWindowId = 1;

struct TabInfo {
    int id = 0;     // the tab id extensions see
    int index = 0;  // among the live tabs
    ViewId view = 0;
    bool active = false;
    std::string url, title;
    bool loading = false;
    int width = 0, height = 0;
};

struct TabQuery {
    std::optional<bool> active;       // also highlighted
    std::optional<int> window_id;     // -2: the current window
    std::optional<std::string> status;  // "loading" or "complete"
    std::optional<std::string> title;  // exact text
    // Address patterns, any of which may match: "*" stands for any run of
    // characters, "<all_urls>" for every address.
    std::vector<std::string> urls;
};

// What the controller must be told after a registration, in this order.
struct Registration {
    std::vector<ViewId> closed;  // gone views, pruned now
    std::vector<int> closed_tabs;  // their tab ids, in the same order
    bool window_opened = false;  // the first registration only
    int tab_id = 0;              // the new tab: opened, activated, its window focused
    bool added = true;           // false for a view registered before
};

class ExtensionTabs {
public:
    // Registers `view` (again: nothing but the pruning) and prunes the gone ones.
    Registration register_tab(ViewId view, const ViewLookup& facts);

    // The live tabs in registration order; the active one is the first in the
    // key window, else the first.
    std::vector<TabInfo> live_tabs(const ViewLookup& facts) const;
    std::optional<TabInfo> active_tab(const ViewLookup& facts) const;
    std::optional<TabInfo> tab(int tab_id, const ViewLookup& facts) const;
    std::optional<TabInfo> tab_of_view(ViewId view, const ViewLookup& facts) const;
    std::vector<TabInfo> query(const TabQuery& query, const ViewLookup& facts) const;

private:
    struct Entry {
        int id;
        ViewId view;
    };
    std::vector<Entry> entries_;
    int next_id_ = 1;
    bool window_announced_ = false;
};

// The tabs API's objects: tabs.Tab and windows.Window (with `tabs` when
// `populate`).
nlohmann::json tab_json(const TabInfo& tab);
nlohmann::json window_json(const std::vector<TabInfo>& tabs, bool focused, bool populate);

// A tabs.query argument; members of other types than the API's are ignored.
TabQuery tab_query_from_json(const nlohmann::json& query);

}  // namespace vyre::extensions
