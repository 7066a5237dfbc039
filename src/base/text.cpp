/*
 * Holds string helpers that depend on no locale and keep no state. The ASCII functions leave the
 * bytes of multi-byte characters alone, while trim_unicode walks the text through
 * utf8_code_point_at. The trim functions return views into their argument, so its storage must
 * outlive the result.
 */
#include "base/text.h"

#include <algorithm>

namespace vyre {

namespace {

constexpr std::string_view kAsciiWhiteSpace = " \t\n\v\f\r";

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view trim_ascii(std::string_view text) {
    auto begin = text.find_first_not_of(kAsciiWhiteSpace);
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(kAsciiWhiteSpace) - begin + 1);
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// `i` must be below text.size(). For "é", bytes C3 A9, the lead byte gives n = 2, the mask 0x1F
// keeps 3, and 3 << 6 | 0x29 is U+00E9. Failure still reports length 1, so a caller's loop moves
// on.
std::pair<char32_t, std::size_t> utf8_code_point_at(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return {0xFFFD, 1};
    if (n == 1) return {b, 1};
    char32_t cp = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0xFFFD, 1};
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    return {cp, n};
}

bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trim_unicode(std::string_view text) {
    std::size_t begin = 0, end = 0;
    bool seen = false;
    // `end` moves past each character that is not white space, so inner white space stays and only
    // the trailing run is left out.
    for (std::size_t i = 0; i < text.size();) {
        auto [cp, n] = utf8_code_point_at(text, i);
        if (!is_unicode_white_space(cp)) {
            if (!seen) begin = i;
            seen = true;
            end = i + n;
        }
        i += n;
    }
    return seen ? text.substr(begin, end - begin) : std::string_view();
}

bool glob_matches(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // Only the latest "*" is retried, taking one byte more each time: "a*bc" on "abbc"
            // first fails at the second "b", then resumes there and matches.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string percent_decode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Lenient where served_files.cpp is strict: "100%" stays whole. Output is not read again,
        // so "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace vyre
