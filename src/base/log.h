// The one logger: "[Vyre] " lines on standard error.
#pragma once

#include <string_view>

namespace vyre {

// Writes "[Vyre] " + message as one line; safe from any thread.
void log(std::string_view message);

}  // namespace vyre
