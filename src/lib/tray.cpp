/*
 * Decides what tray clicks and tray menu choices do, reaching the windows only through the host.
 * In popover mode a left click is handled in two halves: the press notes whether the popover was
 * up, and the release acts on that note. Otherwise only the left release counts and toggles all
 * windows. Each mutex is held just long enough to copy or swap a value, so no host call runs under
 * a lock.
 */
#include "lib/tray.h"

#include "lib/tray_menu.h"
#include "shell/plugins.h"

namespace vyre {
namespace {

using Clock = std::chrono::steady_clock;

// A missing time counts as not recent. With the 250 ms grace, a blur 100 ms ago is recent and one
// exactly 250 ms ago is not.
bool recent(const std::optional<Clock::time_point>& blur, Clock::time_point now) {
    return blur && now - *blur < kBlurHideGrace;
}

void popover_click(TrayHost& host, Startup& startup, TrayPress& press, const TrayClick& click, Clock::time_point now) {
    if (click.button != TrayClick::Button::Left) return;
    if (click.state == TrayClick::State::Down) {
        std::optional<Clock::time_point> blur;
        {
            std::lock_guard hold(startup.blur_mutex);
            blur = startup.last_blur_hide;
        }
        // Pressing the icon can take the focus and hide the popover before this runs, so a fresh
        // blur counts as visible too. The blur time is only read here; the release consumes it.
        bool hides = host.main_window_visible() || recent(blur, now);
        std::lock_guard hold(press.mutex);
        press.release_hides = hides;
        return;
    }
    startup.initial_show_claimed.store(true, std::memory_order_release);
    std::optional<Clock::time_point> blur;
    {
        std::lock_guard hold(startup.blur_mutex);
        blur = std::exchange(startup.last_blur_hide, std::nullopt);
    }
    std::optional<bool> release_hides;
    {
        std::lock_guard hold(press.mutex);
        // Emptied on reading, so a release without its own press finds nothing and falls back on
        // the blur time.
        release_hides = std::exchange(press.release_hides, std::nullopt);
    }
    if (host.main_window_visible()) return host.hide_application();
    // The note from the press wins over the clock: if the popover was hidden 50 ms before the
    // press and the button is let go 400 ms later, the blur is no longer recent, yet the popover
    // stays hidden.
    if (release_hides ? *release_hides : recent(blur, now)) return;
    host.unhide_application();
    host.place_popover_under_tray(click.icon);
    host.show_all_windows();
}

}  // namespace

void handle_tray_click(TrayHost& host, Startup& startup, TrayPress& press, const TrayModes& modes,
                       const TrayClick& click, Clock::time_point now) {
    if (modes.popover_mode) return popover_click(host, startup, press, click, now);
    if (click.button != TrayClick::Button::Left || click.state != TrayClick::State::Up) return;
    startup.initial_show_claimed.store(true, std::memory_order_release);
    // Placed before the toggle, while every window is still hidden, so the window does not appear
    // elsewhere and then jump.
    if (modes.runs_as_accessory && !host.any_window_visible()) host.place_window_near_tray(click.icon);
    host.toggle_all_windows();
}

void handle_tray_menu_event(TrayHost& host, Startup& startup, const TrayModes& modes, std::string_view id) {
    using namespace shell::state_flags;
    if (id == "tray_new_window") {
        host.open_new_window();
    } else if (id == "hide_app") {
        startup.initial_show_claimed.store(true, std::memory_order_release);
        if (modes.popover_mode)
            host.hide_application();
        else
            host.hide_all_windows();
    } else if (id == "show_app") {
        startup.initial_show_claimed.store(true, std::memory_order_release);
        if (modes.popover_mode && !host.main_window_visible()) host.prepare_popover_show();
        host.show_all_windows();
    } else if (id == kTrayAlwaysOnTopId) {
        // One window's state decides for all, so windows that differed are alike afterwards.
        bool on = !host.target_always_on_top();
        host.set_every_window_always_on_top(on);
        host.set_tray_mark(on);
        if (modes.popover_mode && on && !host.main_window_visible()) {
            host.prepare_popover_show();
            host.show_all_windows();
        }
        host.sync_always_on_top_marks();
    } else if (id == "quit") {
        // A popover is placed under the icon at each show, so only its size is worth saving. An
        // ordinary window leaves out the fullscreen bit, and only one configured as fullscreen
        // saves everything.
        std::uint32_t flags = modes.popover_mode        ? kSize
                              : modes.fullscreen_window ? kAll
                                                        : kAll & ~kFullscreen;
        host.save_window_state(flags);
        host.exit(0);
    }
}

}  // namespace vyre
