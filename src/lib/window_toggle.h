// Shows or hides the application at the user's asking from the keyboard:
// the activation shortcut. The tray's clicks, which know where the icon is,
// have their own rules.
#pragma once

#include "lib/handlers.h"
#include "shell/app.h"

namespace vyre {

// Claims the first showing of the main window, then:
// - popover mode: hides the application when the main window shows (a
//   minimised one does not); otherwise unhides it, places the main window in
//   the work area's top right corner (unless an earlier placement left it on
//   a monitor) and shows all windows;
// - otherwise: hides all windows when any shows, else shows (and restores)
//   them all.
void toggle_windows(shell::App& app, const Handlers& handlers);

}  // namespace vyre
