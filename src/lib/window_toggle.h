// Shows or hides the application at the user's asking, from anywhere: the
// activation shortcut and a click on the tray icon do the same.
#pragma once

#include <optional>

#include "app/window/placement.h"
#include "lib/handlers.h"
#include "shell/app.h"

namespace vyre {

// Claims the first showing of the main window, then:
// - popover mode: hides the application when the main window shows (a
//   minimised one does not); otherwise unhides it, places the main window
//   under `icon` (or, without one, in the work area's top right corner) and
//   shows all windows;
// - otherwise: with `icon`, in accessory mode and no window showing, first
//   places the main window near it; then hides all windows when any shows,
//   else shows (and restores) them all.
// A tray click in popover mode that its press judged a "hide" (the click
// itself took the focus away) does not call this while the window is hidden.
void toggle_windows(shell::App& app, const Handlers& handlers, std::optional<window::IconRect> icon);

}  // namespace vyre
