// Window tasks the handlers share.
#pragma once

#include "shell/app.h"

namespace vyre {

// Opens one more app window ("vyre-N"), shown when its page loads or 3 s later.
void open_new_window(shell::App& app);

// Hides a window whose close was turned into a hide; leaves full screen first.
void close_hide(shell::Window& window, bool popover_mode);

// Before a popover main window is shown.
void prepare_popover_show(shell::App& app);

}  // namespace vyre
