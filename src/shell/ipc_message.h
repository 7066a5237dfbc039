// Reading what a page sends with a command, before anything acts on it.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace vyre::shell {

// The arguments of `command` from their JSON text: always an object (null
// reads as an empty one). Refused unread when larger than `max_bytes` or
// nested deeper than `max_depth`; a lone UTF-16 surrogate escape (half of a
// sliced emoji) reads as U+FFFD instead of failing the whole message.
Result<nlohmann::json> read_arguments(std::string_view command, std::string_view text, std::size_t max_bytes,
                                      int max_depth);

}  // namespace vyre::shell
