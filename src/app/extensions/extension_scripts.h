// The extension scripts compiled into the program.
#pragma once

#include <string_view>

namespace vyre::embedded {

// A function expression: called with what the extension is, it gives the
// world it runs in `browser` and `chrome`.
std::string_view extension_api();

// A function expression: called with the allow and block patterns of a
// content script and its text, it runs the text in a blank frame whose
// creator is on them.
std::string_view blank_frames();

// A function expression: called with its world's name, it gives the world
// `__vyreExtensionPost`, its channel to native code.
std::string_view world_channel();

}  // namespace vyre::embedded
