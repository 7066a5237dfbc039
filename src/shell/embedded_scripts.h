// The shell's own page scripts, compiled in.
#pragma once

#include <string_view>

namespace vyre::shell::embedded {

std::string_view script_ipc();

}  // namespace vyre::shell::embedded
