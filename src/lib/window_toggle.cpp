#include "lib/window_toggle.h"

#include "app/window/app_state.h"
#include "app/window/visibility.h"
#include "lib/window_placement.h"

namespace vyre {

void toggle_windows(shell::App& app, const Handlers& handlers, std::optional<window::IconRect> icon) {
    handlers.startup->initial_show_claimed.store(true, std::memory_order_release);
    if (handlers.flags.popover_mode) {
        if (window::is_main_window_visible(app)) {
            window::hide_application(app);
            return;
        }
        window::unhide_application(app);
        if (icon)
            place_popover_under_tray(app, *icon);
        else
            place_popover_fallback(app);
        window::show_all_windows(app);
        return;
    }
    if (icon && !window::any_window_visible(app)) {
        auto state = app.state<MultiWindowState>();
        if (state && config::runs_as_accessory(state->config)) place_window_near_tray(app, *icon);
    }
    window::toggle_all_windows(app);
}

}  // namespace vyre
