// The setup step the shell runs once its event loop is ready.
#pragma once

#include <memory>

#include "lib/handlers.h"

namespace vyre {

struct SetupInputs {
    shell::ShellConfig shell_config;
    config::VyreConfig config;
    Handlers handlers;
};

Result<void> setup(shell::App& app, const SetupInputs& in);

}  // namespace vyre
