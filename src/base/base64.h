// Base64 in the two alphabets the program speaks: the standard one with
// padding, and the URL-safe one without, which WebAuthn uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyre {

using Bytes = std::vector<std::uint8_t>;

std::string base64_encode(const Bytes& bytes);
std::string base64url_encode(const Bytes& bytes);

// Strict: padding where the standard form needs it, nothing outside the
// alphabet, no stray bits in the last character.
std::optional<Bytes> base64_decode(std::string_view text);
// Trailing "=" is tolerated and dropped; otherwise as strict.
std::optional<Bytes> base64url_decode(std::string_view text);

}  // namespace vyre
