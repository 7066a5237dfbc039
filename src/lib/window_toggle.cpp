/*
 * Claims the first showing before any branch, so the claim stands even when the call hides; the
 * popover is prepared before the windows are shown.
 */
#include "lib/window_toggle.h"

#include "app/window/visibility.h"
#include "lib/windows.h"

namespace vyre {

void toggle_windows(shell::App& app, const Handlers& handlers) {
    handlers.startup->initial_show_claimed.store(true, std::memory_order_release);
    if (!handlers.flags.popover_mode) return window::toggle_all_windows(app);
    if (window::is_main_window_visible(app)) return window::hide_application(app);
    prepare_popover_show(app);
    window::show_all_windows(app);
}

}  // namespace vyre
