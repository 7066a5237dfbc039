// Moves the main window where the placements next to the tray say: reads
// the window and the monitors from the shell, and moves it. Showing it is
// the caller's.
#pragma once

#include "app/window/placement.h"
#include "shell/app.h"

namespace vyre {

// Popover mode, a click on the icon: under it.
void move_popover_under_tray(shell::App& app, const window::IconRect& icon);
// Popover mode without an icon rectangle: the work area's top right corner,
// unless an earlier placement left it on a monitor.
void move_popover_fallback(shell::App& app);
// Accessory mode, a click on the icon: near it.
void move_window_near_tray(shell::App& app, const window::IconRect& icon);

}  // namespace vyre
