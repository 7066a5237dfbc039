#include "lib/menu_actions.h"

#include <algorithm>
#include <cmath>

#include "app/invoke/dispatch.h"
#include "app/window/app_state.h"
#include "app/window/window_labels.h"

namespace vyre {

std::optional<std::string> menu_target_window(const MenuHost& host) {
    auto labels = host.window_labels();
    for (const auto& label : labels)
        if (host.is_focused(label)) return label;
    for (const auto& label : labels)
        if (label == window::kMainWindowLabel) return label;
    return std::nullopt;
}

void sync_always_on_top_marks(MenuHost& host, const std::string& label) {
    host.set_menu_mark(label, host.always_on_top(label));
    auto labels = host.window_labels();
    bool has_main = std::find(labels.begin(), labels.end(), window::kMainWindowLabel) != labels.end();
    host.set_tray_mark(host.always_on_top(has_main ? std::string(window::kMainWindowLabel) : label));
}

std::optional<int> zoom_step(std::string_view id) {
    if (id == "zoom_in") return 10;
    if (id == "zoom_out") return -10;
    if (id == "zoom_reset") return 0;
    return std::nullopt;
}

double stepped_zoom(double factor, int step) {
    if (step == 0) return 1.0;
    // As the page's own steps: from the range, in whole percents.
    double percent = std::round(invoke::zoom_factor(factor * 100) * 100);
    return invoke::zoom_factor(percent + step);
}

bool menu_key_before_page(MenuHost& host, const std::string& label, std::string_view id) {
    return zoom_step(id) && !host.page_may_command(label, "set_zoom");
}

void handle_app_menu_event(MenuHost& host, std::string_view id) {
    constexpr std::string_view extension_prefix = "extension_settings:";
    if (id.starts_with(extension_prefix)) return host.open_extension_settings(std::string(id.substr(extension_prefix.size())));
    constexpr std::string_view options_prefix = "extension_options:";
    if (id.starts_with(options_prefix)) return host.open_extension_options(std::string(id.substr(options_prefix.size())));
    if (id == "new_window") return host.open_new_window();
    if (id == "vyre_github_link") return host.open_link(kProjectPage);
    if (id == "clear_cache_restart") return host.clear_cache_and_restart();

    // Scripts the page scripts define; the page tests that they exist.
    static const std::pair<std::string_view, const char*> scripts[] = {
        {"zoom_in", "typeof zoomIn === 'function' && zoomIn()"},
        {"zoom_out", "typeof zoomOut === 'function' && zoomOut()"},
        {"zoom_reset", "typeof setZoom === 'function' && setZoom('100%')"},
        {"paste_and_match_style", "typeof triggerPasteAsPlainText === 'function' && triggerPasteAsPlainText()"},
        {"find", "window.vyreFind?.open()"},
        {"find_next", "window.vyreFind?.next()"},
        {"find_previous", "window.vyreFind?.previous()"},
    };
    auto target = menu_target_window(host);
    if (!target) return;
    // The page's zoom goes through a command that a page of another site
    // may not give; its view is zoomed here instead.
    if (auto step = zoom_step(id); step && !host.page_may_command(*target, "set_zoom"))
        return host.set_zoom(*target, stepped_zoom(host.zoom(*target), *step));
    for (const auto& [name, script] : scripts)
        if (id == name) return host.evaluate(*target, script);
    if (id == "print") {
        host.print(*target, "window.print()");
    } else if (id == "reload") {
        host.reload(*target);
    } else if (id == "go_back" || id == "go_forward") {
        host.step_history(*target, id == "go_back");
    } else if (id == "go_home") {
        host.go_home(*target);
    } else if (id == "open_url") {
        if (!window::is_popup_label(*target)) host.prompt_open_url(*target);
    } else if (id == "copy_url") {
        if (auto address = host.page_address(*target)) host.copy_text(*address);
    } else if (id == "always_on_top") {
        host.set_always_on_top(*target, !host.always_on_top(*target));
        sync_always_on_top_marks(host, *target);
    }
}

}  // namespace vyre
