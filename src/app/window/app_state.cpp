#include "app/window/app_state.h"

namespace vyre {

const config::VyreConfig* app_config(shell::App& app) {
    auto state = app.state<MultiWindowState>();
    // The state lives as long as the application.
    return state ? &state->config : nullptr;
}

const config::WindowConfig* first_window_config(shell::App& app) {
    const config::VyreConfig* config = app_config(app);
    return config ? config->first_window() : nullptr;
}

}  // namespace vyre
