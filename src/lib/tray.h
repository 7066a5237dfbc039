// What a click on the tray icon and a choice in its menu do. The windows
// are reached through a host (the application, a stand-in in tests) and
// time comes in as a value, so the rules run without a display.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

#include "app/window/placement.h"
#include "lib/handlers.h"

namespace vyre {

struct TrayClick {
    enum class Button { Left, Right, Middle };
    enum class State { Down, Up };
    Button button = Button::Left;
    State state = State::Up;
    window::IconRect icon;
};

class TrayHost {
public:
    virtual ~TrayHost() = default;
    virtual bool main_window_visible() = 0;
    virtual bool any_window_visible() = 0;
    virtual void hide_application() = 0;
    virtual void unhide_application() = 0;
    virtual void hide_all_windows() = 0;
    virtual void show_all_windows() = 0;
    virtual void toggle_all_windows() = 0;
    virtual void place_popover_under_tray(const window::IconRect& icon) = 0;
    virtual void place_window_near_tray(const window::IconRect& icon) = 0;
    virtual void prepare_popover_show() = 0;
    virtual void open_new_window() = 0;
    // Of the main window, else the first window; off without one.
    virtual bool target_always_on_top() = 0;
    virtual void set_every_window_always_on_top(bool on) = 0;
    virtual void set_tray_mark(bool on) = 0;
    // Both menus' marks follow the main window, else the first window.
    virtual void sync_always_on_top_marks() = 0;
    virtual void save_window_state(std::uint32_t flags) = 0;
    virtual void exit(int status) = 0;
};

struct TrayModes {
    bool popover_mode = false;
    bool runs_as_accessory = false;
    bool fullscreen_window = false;
};

// Carried from a left press to its release: whether the release hides.
struct TrayPress {
    std::mutex mutex;
    std::optional<bool> release_hides;
};

// A popover hidden on focus loss this recently was hidden by the click on
// the icon itself, which must not show it again.
inline constexpr std::chrono::milliseconds kBlurHideGrace{250};

void handle_tray_click(TrayHost& host, Startup& startup, TrayPress& press, const TrayModes& modes,
                       const TrayClick& click, std::chrono::steady_clock::time_point now);

// Unknown ids do nothing.
void handle_tray_menu_event(TrayHost& host, Startup& startup, const TrayModes& modes, std::string_view id);

}  // namespace vyre
