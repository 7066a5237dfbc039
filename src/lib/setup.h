// The setup step the shell runs once its event loop is ready.
#pragma once

#include <functional>
#include <string>

#include <vector>

#include "lib/handlers.h"
#include "lib/menu_model.h"

namespace vyre {

// Steps that the modules owning them plug in; an empty one is skipped.
struct SetupSteps {
    std::function<Result<void>(shell::App&, const config::VyreConfig&)> grant_configured_origins;
    std::function<void(shell::App&)> install_notification_delegate;
    std::function<Result<void>(shell::App&, const StartupFlags&, const std::vector<ExtensionEntry>&)> install_app_menu;
    // True when a panel shows the tray: only then may the window start hidden.
    std::function<Result<bool>(shell::App&, const StartupFlags&)> build_tray;
    std::function<void(shell::App&)> remove_tray;
    std::function<void(shell::App&, const std::string& shortcut, const StartupFlags&)> bind_activation_shortcut;
};

struct SetupInputs {
    shell::ShellConfig shell_config;
    config::VyreConfig config;
    Handlers handlers;
    SetupSteps steps;
};

Result<void> setup(shell::App& app, const SetupInputs& in);

}  // namespace vyre
