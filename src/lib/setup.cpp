#include "lib/setup.h"

#include "app/window/builder.h"

namespace vyre {

Result<void> setup(shell::App& app, const SetupInputs& in) {
    const StartupFlags& flags = in.handlers.flags;

    // Pages get native commands with the command channel; until then there
    // is no capability to grant the configured origins.

    if (config::runs_as_accessory(in.config)) app.set_accessory(true);

    app.manage(std::make_shared<LastDownloadPath>());
    auto state = std::make_shared<MultiWindowState>();
    state->shell_config = in.shell_config;
    state->config = in.config;
    app.manage(state);

    auto main = window::build_configured_window(app, in.config, *state, kMainWindowLabel);
    if (!main) return fail(main.error());

    if (!flags.start_hidden) in.handlers.schedule_deferred_first_show(app);
    return {};
}

}  // namespace vyre
