// The suffixes under which a root domain takes three labels ("co.uk",
// "github.io"). The page scripts' link policy holds the list; the build
// copies it from there.
#pragma once

#include <span>
#include <string_view>

namespace vyre::window {

std::span<const std::string_view> multi_part_suffixes();

}  // namespace vyre::window
