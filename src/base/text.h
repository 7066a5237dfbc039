// Small text rules the program applies in many places, in one place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace vyre {

// Without ASCII white space (space, tab, line feed, vertical tab, form feed,
// carriage return) at either end.
std::string_view trim_ascii(std::string_view text);

std::string ascii_lower(std::string_view text);
bool ascii_iequals(std::string_view a, std::string_view b);

// The code point that starts at text[i] and its length in bytes; a byte that
// starts no valid UTF-8 sequence reads as U+FFFD of length 1.
std::pair<char32_t, std::size_t> utf8_code_point_at(std::string_view text, std::size_t i);

// Unicode's White_Space property.
bool is_unicode_white_space(char32_t c);

// Without Unicode white space at either end.
std::string_view trim_unicode(std::string_view text);

// Whether `text` is `pattern` with each "*" standing for any run of bytes.
bool glob_matches(std::string_view pattern, std::string_view text);

// Each "%" and two hex digits as the byte they name; a "%" that starts no
// such escape stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace vyre
