#include "lib/windows.h"

#include "app/window/visibility.h"
#include "app/window/window_labels.h"
#include "lib/window_builder.h"
#include "lib/window_placement.h"
#include "shell/main_thread.h"

namespace vyre {

using namespace std::chrono_literals;

void open_new_window(shell::App& app) {
    auto state = app.state<MultiWindowState>();
    if (!state) return;
    std::uint32_t n = state->window_counter.fetch_add(1) + 1;
    std::string label = window::app_window_label(n);
    if (!window::build_configured_window(app, state->config, *state, label)) return;
    shell::run_after(3s, [&app, label] {
        if (shell::Window* w = app.window(label)) window::show_and_focus_window(*w);
    });
}

void close_hide(shell::Window& window, bool popover_mode) {
    // As it is, full screen too: no animation to wait for here, and it
    // comes back as it went.
    window.hide();
    if (popover_mode) window::hide_application(window.app());
}

void prepare_popover_show(shell::App& app) {
    window::unhide_application(app);
    place_popover_fallback(app);
}

}  // namespace vyre
