// The application's page commands: names, strict arguments, bodies.
#pragma once

#include <cstdint>

#include "app/config/config.h"
#include "shell/app.h"
#include "shell/command_table.h"

namespace vyre::invoke {

// The zoom factor for a percentage, held to 0.3 .. 2.0.
double zoom_factor(double percent);

// The window-state flags quit_app saves with.
std::uint32_t quit_state_flags(const config::VyreConfig* config);

// True when `call` names one of the application's commands; it is then answered.
bool dispatch_command(shell::Window& window, const shell::Invocation& call, const shell::Reply& reply);

// The application's commands, each declared once: a new one needs nothing
// but its line there and its body.
const shell::CommandTable& commands();

}  // namespace vyre::invoke
