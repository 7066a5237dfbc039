// The shell's own page scripts, compiled in.
#pragma once

#include <string_view>

namespace vyre::shell::embedded {

std::string_view script_ipc();
std::string_view script_ipc_relay();

}  // namespace vyre::shell::embedded
