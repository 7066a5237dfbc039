// A key combination the whole desktop hands to this program, whichever
// program has the focus. Only X11 lets a program grab keys so.
#pragma once

#include <functional>

#include "base/result.h"
#include "shell/accelerator.h"

namespace vyre::shell {

// Grabs `keys` for the life of the program; `pressed` runs on the main
// thread at every press. The error says why it cannot be had (Wayland, or
// another program holds the keys).
Result<void> bind_global_keys(const Accelerator& keys, std::function<void()> pressed);

}  // namespace vyre::shell
