// The shell's own commands: "plugin:window|..." on the calling window and
// "plugin:opener|open_url".
#pragma once

#include <string>
#include <vector>

#include "shell/ipc.h"

namespace vyre::shell {

class Window;

// False for a command the shell does not offer.
bool handle_builtin_command(Window& window, const Invocation& call, const Reply& reply);

// The names handle_builtin_command answers; each needs a grant in the capability file.
std::vector<std::string> builtin_command_names();

}  // namespace vyre::shell
