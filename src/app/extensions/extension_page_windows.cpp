#include "app/extensions/extension_page_windows.h"

#include <map>
#include <memory>

#include "app/extensions/extension_host.h"
#include "app/extensions/extension_pages.h"
#include "app/extensions/extension_settings_pace.h"
#include "base/log.h"

namespace vyre::extensions {
namespace {

// The application's page windows by page key; a closed one stays until its
// key is asked for again.
struct PageWindows {
    std::map<std::string, std::unique_ptr<shell::PageWindow>> by_key;
};

PageWindows& page_windows(shell::App& app) {
    if (auto windows = app.state<PageWindows>()) return *windows;
    auto windows = std::make_shared<PageWindows>();
    app.manage(windows);
    return *windows;
}

}  // namespace

void open_extension_page_window(shell::App& app, const std::string& id, const std::optional<std::string>& page) {
    ExtensionHost* host = ExtensionHost::of(app);
    if (!host) return;
    PageWindows& windows = page_windows(app);
    auto open = windows.by_key.find(page_key(id, page));
    const ExtensionHost::Extension* x = host->find(id);
    PageWindowPlan plan = plan_page_window(id, page, open != windows.by_key.end() && open->second->is_open(), x != nullptr,
                                           host->records(), x ? x->manifest.options_page : std::nullopt);
    switch (plan.step) {
        case PageWindowPlan::Step::raise: return open->second->raise();
        case PageWindowPlan::Step::build: {
            auto window = host->make_page_window(*x, plan.title);
            window->load(plan.address);
            window->raise();
            windows.by_key[plan.key] = std::move(window);
            return;
        }
        default: return log(page_window_failure(plan, id));
    }
}

void open_extension_settings(shell::App& app, const std::string& id) {
    SettingsSync::instance().page_opened();
    ExtensionHost* host = ExtensionHost::of(app);
    if (!host) return;
    if (auto page = extension_options_page(host->records(), id)) open_extension_page_window(app, id, page);
}

bool any_page_window_open(shell::App& app) {
    auto windows = app.state<PageWindows>();
    if (!windows) return false;
    for (const auto& [key, window] : windows->by_key)
        if (window->is_open()) return true;
    return false;
}

}  // namespace vyre::extensions
