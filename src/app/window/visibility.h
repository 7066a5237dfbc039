// Showing, hiding and focusing the application's windows.
#pragma once

#include "shell/app.h"

namespace vyre::window {

bool is_main_window_visible(shell::App& app);
bool any_window_visible(shell::App& app);
// Shows and focuses a window that is not visible; a visible one is left alone.
void show_and_focus_window(shell::Window& window);
void hide_all_windows(shell::App& app);
void show_all_windows(shell::App& app);
void toggle_all_windows(shell::App& app);
void hide_application(shell::App& app);
void unhide_application(shell::App& app);
// Full screen the first time each label is shown, when the configuration asks.
void apply_initial_fullscreen(shell::Window& window);

}  // namespace vyre::window
