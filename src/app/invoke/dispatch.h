// The application's page commands: names, strict arguments, bodies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/config/config.h"
#include "shell/app.h"

namespace vyre::invoke {

// The zoom factor for a percentage, held to 0.3 .. 2.0.
double zoom_factor(double percent);

// The window-state flags quit_app saves with.
std::uint32_t quit_state_flags(const config::VyreConfig* config);

// True when `call` names one of the application's commands; it is then answered.
bool dispatch_command(shell::Window& window, const shell::Invocation& call, const shell::Reply& reply);

// The names dispatch_command answers; each needs a grant in the capability file.
std::vector<std::string> command_names();

}  // namespace vyre::invoke
