// The Public Suffix List: which part of a domain name can be registered.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vyre {

// The registrable domain of `name` (ASCII lower case; one trailing dot is
// ignored), such as "example.co.uk" for "a.example.co.uk"; none when the
// name is a public suffix itself or has no label in front of one.
std::optional<std::string> registrable_domain(std::string_view name);

}  // namespace vyre
