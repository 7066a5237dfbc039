// The extension API script compiled into the program.
#pragma once

#include <string_view>

namespace vyre::embedded {

// A function expression: called with what the extension is, it gives the
// world it runs in `browser` and `chrome`.
std::string_view extension_api();

}  // namespace vyre::embedded
