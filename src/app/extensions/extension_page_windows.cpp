/*
 * Keeps the application's extension page windows by page key and turns a request into a raised
 * window, a new one or a log line. The menu's request goes through open_extension_settings, which
 * picks the action's popup, a click event or the recorded page; popup and page end in
 * open_extension_page_window, where plan_page_window decides and the switch carries the plan out.
 * A popup's window, once loaded, also starts follow_content, a chain of script calls that resizes
 * it for as long as its view stays under the key.
 */
#include "app/extensions/extension_page_windows.h"

#include <map>
#include <memory>

#include "app/extensions/api_call.h"
#include "app/extensions/extension_host.h"
#include "app/extensions/extension_pages.h"
#include "app/extensions/extension_settings_pace.h"
#include "base/log.h"
#include "shell/json_reader.h"

namespace vyre::extensions {
namespace {

// The application's page windows by page key; a closed one stays until its
// key is asked for again.
struct PageWindows {
    std::map<std::string, std::unique_ptr<shell::PageWindow>> by_key;
};

// Creates the map on first use. The returned reference outlives the local pointer because the
// application keeps a share of it.
PageWindows& page_windows(shell::App& app) {
    if (auto windows = app.state<PageWindows>()) return *windows;
    auto windows = std::make_shared<PageWindows>();
    app.manage(windows);
    return *windows;
}

// The size of the page's content, as "[width, height]": at once when it
// differs from `data` (the last answer, or empty), else once it grows or
// shrinks to differ. Measured shrunk to fit, as a popup is laid out.
constexpr const char* kMeasureContent = R"js(
const last = data ? JSON.parse(data) : null;
if (document.fonts && document.fonts.ready) await document.fonts.ready;
const root = document.documentElement;
if (!root) return null;
const measure = () => {
  const saved = root.style.cssText;
  root.style.width = 'max-content';
  const width = root.getBoundingClientRect().width;
  root.style.width = Math.min(Math.ceil(width), 800) + 'px';
  const height = root.getBoundingClientRect().height;
  root.style.cssText = saved;
  return [Math.ceil(width), Math.ceil(height)];
};
const differs = (size) => !last || size[0] !== last[0] || size[1] !== last[1];
const now = measure();
if (differs(now)) return JSON.stringify(now);
if (typeof ResizeObserver !== 'function') return null;
return await new Promise((resolve) => {
  const observer = new ResizeObserver(() => {
    const size = measure();
    if (!differs(size)) return;
    observer.disconnect();
    resolve(JSON.stringify(size));
  });
  observer.observe(root);
  if (document.body) observer.observe(document.body);
});
)js";

// Sizes the popup's window to its page, and again whenever that changes,
// while the same view is in the key's window.
void follow_content(shell::App& app, const std::string& key, std::uint64_t view, const std::string& last) {
    // `last` goes to the script as `data`. Empty, it makes the script answer at once; otherwise
    // the script waits until the size differs, which keeps the chain from spinning. The callback
    // copies `key` and `view` because it runs after this call's arguments may be gone.
    shell::call_in_view(view, "", kMeasureContent, last, [&app, key, view](std::optional<std::string> answer) {
        auto windows = app.state<PageWindows>();
        if (!answer || !windows) return;
        auto open = windows->by_key.find(key);
        // The window is looked up afresh, since it may have been closed and rebuilt under the same
        // key while the script waited. The new window has another view and a chain of its own, so
        // the old chain stops here.
        if (open == windows->by_key.end() || open->second->view_id() != view) return;
        auto size = vyre::json::parse(*answer);
        if (!size || !size->value.is_array() || size->value.size() != 2 || !size->value[0].is_number() ||
            !size->value[1].is_number())
            return;
        PopupSize fit = popup_window_size(size->value[0].get<double>(), size->value[1].get<double>());
        open->second->resize(fit.width, fit.height);
        // Passes on the raw answer, not the clamped size: a page of [900, 700] in an 800 by 600
        // window must compare equal to itself, or the script would answer again at once.
        follow_content(app, key, view, *answer);
    });
}

// onClicked, with the active tab, in every page of the extension once its
// background listens.
void click_action(ExtensionHost& host, const std::string& id, const std::optional<TabInfo>& tab) {
    // Built before the wait, so the pages receive the tab as it was at the click even if another
    // is active once the background is ready. Without a tab the field is null.
    nlohmann::json event = {{"type", "actionClicked"}, {"tab", tab ? tab_json(*tab) : nlohmann::json()}};
    host.when_background_ready(id, [&host, id, event] { broadcast_event(host, id, event, false); });
}

}  // namespace

void open_extension_page_window(shell::App& app, const std::string& id, const std::optional<std::string>& page,
                                PageFit fit) {
    ExtensionHost* host = ExtensionHost::of(app);
    if (!host) return;
    PageWindows& windows = page_windows(app);
    auto open = windows.by_key.find(page_key(id, page));
    const ExtensionHost::Extension* x = host->find(id);
    // The plan keeps the switch's dereferences valid: `raise` comes back only when `open` points
    // to an open window, and `build` only when `x` is not null.
    PageWindowPlan plan = plan_page_window(id, page, open != windows.by_key.end() && open->second->is_open(), x != nullptr,
                                           host->records(), x ? x->manifest.options_page : std::nullopt);
    switch (plan.step) {
        case PageWindowPlan::Step::raise: return open->second->raise();
        case PageWindowPlan::Step::build: {
            auto window = host->make_page_window(*x, plan.title);
            // The handler is set before load() so that the page cannot finish loading without it.
            // It takes the view's number rather than the window, whose ownership moves into the
            // map below.
            if (fit == PageFit::content)
                window->on_loaded([&app, key = plan.key, view = window->view_id()] { follow_content(app, key, view, ""); });
            window->load(plan.address);
            window->raise();
            // Replaces, and so destroys, a closed window left under this key. An answer to
            // follow_content finds its window only through this entry.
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
    if (ActionState* action = host->action(id)) {
        auto tab = host->tabs().active_tab(host->view_facts());
        std::optional<int> tab_id = tab ? std::optional<int>(tab->id) : std::nullopt;
        // Anything but true, for the active tab or with no tab at all, ends the request: a
        // disabled action neither opens its popup nor sends a click.
        if (action->get(ActionField::enabled, tab_id) != true) return;
        nlohmann::json popup = action->get(ActionField::popup, tab_id);
        if (popup.is_string() && !popup.get<std::string>().empty())
            return open_extension_page_window(app, id, popup.get<std::string>(), PageFit::content);
        return click_action(*host, id, tab);
    }
    // One that did not load says so.
    auto page = extension_options_page(host->records(), id);
    // A loaded extension without a recorded page opens nothing. One that is not loaded goes on
    // even without a page, so that the plan's failure gets logged.
    if (page || !host->find(id)) open_extension_page_window(app, id, page);
}

bool any_page_window_open(shell::App& app) {
    auto windows = app.state<PageWindows>();
    if (!windows) return false;
    // Closed windows keep their entries, so a filled map proves nothing and each window has to be
    // asked.
    for (const auto& [key, window] : windows->by_key)
        if (window->is_open()) return true;
    return false;
}

}  // namespace vyre::extensions
