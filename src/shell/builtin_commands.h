// The shell's own commands: "plugin:window|..." on the calling window and
// "plugin:opener|open_url".
#pragma once

#include "shell/command_table.h"

namespace vyre::shell {

const CommandTable& builtin_commands();

}  // namespace vyre::shell
