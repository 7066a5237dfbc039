// The flags start-up works out once from the configuration.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/config/config.h"

namespace vyre {

struct StartupFlags {
    bool popover_mode = false;
    bool tray_enabled = false;
    bool new_window_enabled = false;
    bool find_enabled = false;
    bool fullscreen_window = false;
    bool start_hidden = false;
    bool close_hides = false;
    bool restore_flag = false;
};

// Needs at least one window configuration.
StartupFlags startup_flags(const config::VyreConfig& config);

// What the window-state plug-in remembers for this first window.
std::uint32_t window_state_flags(const config::WindowConfig& first);

// The windows whose state is kept: those whose label can come back. The
// main window; further windows when new ones can be opened (their counter
// starts anew each run); never popups.
bool window_state_filter(std::string_view label, bool new_window_enabled);

}  // namespace vyre
