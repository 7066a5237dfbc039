// The main window placed next to the tray icon: reads the window and the
// monitors, runs the placement rules and moves the window.
#pragma once

#include "app/window/placement.h"
#include "shell/app.h"

namespace vyre {

void place_popover_under_tray(shell::App& app, const window::IconRect& icon);
void place_popover_fallback(shell::App& app);
void place_window_near_tray(shell::App& app, const window::IconRect& icon);

}  // namespace vyre
