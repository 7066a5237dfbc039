// The shell's own commands: "plugin:window|..." on the calling window and
// "plugin:opener|open_url".
#pragma once

#include "shell/ipc.h"

namespace vyre::shell {

class Window;

// False for a command the shell does not offer.
bool handle_builtin_command(Window& window, const Invocation& call, const Reply& reply);

}  // namespace vyre::shell
