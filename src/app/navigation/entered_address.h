// The text rules of the open-address prompt: what a typed address opens.
#pragma once

#include <optional>
#include <string_view>

#include "base/url.h"

namespace vyre::navigation {

// The address to load for the prompt's text, or nullopt when it is refused:
// white space (Unicode White_Space) is trimmed at both ends and refused
// inside; a text with "://" must be an http or https address with a host;
// any other text is read as "https://" + text, where the authority (up to
// the first "/", "?" or "#") may end in ":" and digits only (unless it begins
// with "[") and the host must be localhost, hold a "." or be a bracketed IPv6
// literal.
std::optional<Url> parse_entered_address(std::string_view text);

}  // namespace vyre::navigation
