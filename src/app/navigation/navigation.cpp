/*
 * Carries out the moves a window's web view can make. webview_navigate turns an action's name into
 * a NavigateAction and calls the function for it, while open_entered_address serves the address
 * prompt. Home is worked out from the first window's configuration each time it is asked for, so
 * nothing is remembered here between calls.
 */
#include "app/navigation/navigation.h"

#include "app/navigation/entered_address.h"

#include "app/window/app_state.h"
#include "app/window/local_site.h"
#include "app/window/window_labels.h"
#include "base/log.h"
#include "shell/app_pages.h"

namespace vyre::navigation {


// A "local" url is a file path, which is first turned into the address the app serves that page
// under. Any other type than the two, or an address that does not parse, gives no home.
std::optional<Url> home_address(const config::WindowConfig& first) {
    if (first.url_type == "web") return Url::parse(first.url);
    if (first.url_type == "local")
        return Url::parse(shell::app_page_address(window::local_page_path(first.url)));
    return std::nullopt;
}

void step_webview_history(shell::Window& window, bool back) {
    // The native web view always answers here, so the page's own history
    // functions are never needed; at either end the engine does nothing.
    if (back)
        window.go_back();
    else
        window.go_forward();
}

void navigate_home(shell::Window& window) {
    if (window::is_popup_label(window.label())) return;  // a popup has no home
    const config::WindowConfig* first = first_window_config(window.app());
    std::optional<Url> home = first ? home_address(*first) : std::nullopt;
    // With no usable home in the configuration, the page is asked to go to the address its own
    // script settings hold.
    if (!home) {
        window.evaluate_script("window.location.href = window.vyreConfig.url");
        return;
    }
    window.load_url(home->text());
}

void reload_webview(shell::Window& window) { window.reload(); }

Result<NavigateAction> parse_navigate_action(std::string_view action) {
    if (action == "reload") return NavigateAction::Reload;
    if (action == "back") return NavigateAction::Back;
    if (action == "forward") return NavigateAction::Forward;
    if (action == "home") return NavigateAction::Home;
    return fail("Unknown webview_navigate action '" + std::string(action) + "' (expected reload|back|forward|home)");
}

// The name is parsed before the window is touched, so an unknown action moves nothing. Success
// means that the step was asked for, not that a page has loaded.
Result<void> webview_navigate(shell::Window& window, std::string_view action) {
    auto parsed = parse_navigate_action(action);
    if (!parsed) return fail(parsed.error());
    switch (*parsed) {
        case NavigateAction::Reload: reload_webview(window); break;
        case NavigateAction::Back: step_webview_history(window, true); break;
        case NavigateAction::Forward: step_webview_history(window, false); break;
        case NavigateAction::Home: navigate_home(window); break;
    }
    return {};
}

void open_entered_address(shell::Window& window, bool opened, std::string_view text) {
    if (!opened) return;
    // A refused text is dropped without a message, and the window stays where it is.
    if (auto url = parse_entered_address(text)) window.load_url(url->text());
}

}  // namespace vyre::navigation
