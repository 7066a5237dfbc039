#include "app/window/visibility.h"

#include <mutex>
#include <set>
#include <string>

#include "app/window/app_state.h"
#include "app/window/window_labels.h"

namespace vyre::window {
namespace {

bool shown(shell::Window& w) { return w.is_visible() && !w.is_minimized(); }

std::mutex fullscreen_mutex;
std::set<std::string> initial_fullscreen_labels;

}  // namespace

bool is_main_window_visible(shell::App& app) {
    shell::Window* main = app.window(kMainWindowLabel);
    return main && shown(*main);
}

bool any_window_visible(shell::App& app) {
    for (shell::Window* w : app.windows())
        if (shown(*w)) return true;
    return false;
}

void show_and_focus_window(shell::Window& window) {
    if (window.is_visible()) return;
    window.show();
    apply_initial_fullscreen(window);
    window.focus();
}

void hide_all_windows(shell::App& app) {
    for (shell::Window* w : app.windows()) w->hide();
}

void show_all_windows(shell::App& app) {
    auto windows = app.windows();
    for (shell::Window* w : windows) {
        w->unminimize();
        w->show();
        apply_initial_fullscreen(*w);
    }
    if (shell::Window* main = app.window(kMainWindowLabel))
        main->focus();
    else if (!windows.empty())
        windows.front()->focus();
}

void toggle_all_windows(shell::App& app) {
    if (any_window_visible(app))
        hide_all_windows(app);
    else
        show_all_windows(app);
}

// A GTK application has no hide of its own: hiding its windows is all of it.
void hide_application(shell::App& app) { hide_all_windows(app); }

void unhide_application(shell::App&) {}

void apply_initial_fullscreen(shell::Window& window) {
    const config::WindowConfig* first = first_window_config(window.app());
    if (!first || !first->fullscreen || first->popover) return;
    std::lock_guard lock(fullscreen_mutex);
    if (!initial_fullscreen_labels.insert(window.label()).second) return;
    if (!window.is_fullscreen()) window.set_fullscreen(true);
}

}  // namespace vyre::window
