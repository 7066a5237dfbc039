// Builds the shell's context on a thread of its own with an 8 MiB stack.
#pragma once

#include "base/result.h"
#include "shell/context.h"

namespace vyre {

inline constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

Result<shell::Context> build_context_on_thread(const shell::ShellConfig& config);

}  // namespace vyre
