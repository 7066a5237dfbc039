// The tray in the running program: its icon and menu built in the setup
// step, its clicks and choices acting on the application's windows.
#pragma once

#include <memory>

#include "lib/flags.h"
#include "lib/handlers.h"
#include "shell/app.h"

namespace vyre {

// True when a panel shows the tray, so the window may start hidden.
Result<bool> build_tray(shell::App& app, const StartupFlags& flags, std::shared_ptr<Startup> startup);
void remove_tray(shell::App& app);

// The tray's Always on Top mark; nothing without that item.
void set_tray_always_on_top_mark(shell::App& app, bool on);

}  // namespace vyre
