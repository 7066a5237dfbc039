// The application menu in the running program: built in the setup step,
// its items acting on the window they are about.
#pragma once

#include <vector>

#include "lib/flags.h"
#include "lib/menu_model.h"
#include "shell/app.h"

namespace vyre {

// Builds the menu in the interface language and gives it to every window;
// `extensions` with a page or an action get an item in the Extensions
// submenu.
Result<void> install_app_menu(shell::App& app, const StartupFlags& flags,
                              const std::vector<ExtensionEntry>& extensions = {});

// The extensions' items show what their actions do for the active tab.
void sync_extension_actions(shell::App& app);

// The Always on Top mark of `window`'s menu follows the window.
void sync_menu_marks(shell::Window& window);

// Asks, clears every web view's browsing data and restarts once all is
// cleared. Main thread only.
void clear_cache_and_restart(shell::App& app);

}  // namespace vyre
