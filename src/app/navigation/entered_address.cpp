#include "app/navigation/entered_address.h"

#include <string>

namespace vyre::navigation {
namespace {

// The code point starting at text[i] and its length in bytes; a byte that
// does not start valid UTF-8 stands for itself (it is never white space).
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t i) {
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

// Unicode's White_Space property.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trim(std::string_view text) {
    // Leading: skip code points; trailing: find the end of the last non-space.
    std::size_t begin = 0, end = 0;
    bool seen = false;
    for (std::size_t i = 0; i < text.size();) {
        auto [cp, n] = decode(text, i);
        if (!is_white_space(cp)) {
            if (!seen) begin = i;
            seen = true;
            end = i + n;
        }
        i += n;
    }
    return seen ? text.substr(begin, end - begin) : std::string_view();
}

bool has_white_space(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto [cp, n] = decode(text, i);
        if (is_white_space(cp)) return true;
        i += n;
    }
    return false;
}

bool all_ascii_digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::optional<Url> parse_entered_address(std::string_view text) {
    std::string_view t = trim(text);
    if (t.empty() || has_white_space(t)) return std::nullopt;

    if (t.find("://") != std::string_view::npos) {
        auto url = Url::parse(t);
        if (!url || !url->is_http() || url->host().empty()) return std::nullopt;
        return url;
    }

    std::string_view authority = t.substr(0, t.find_first_of("/?#"));
    if (!authority.starts_with('[')) {
        if (auto colon = authority.find(':'); colon != std::string_view::npos) {
            std::string_view port = authority.substr(colon + 1);
            if (port.empty() || !all_ascii_digits(port)) return std::nullopt;
        }
    }
    auto url = Url::parse("https://" + std::string(t));
    if (!url || url->host().empty()) return std::nullopt;
    // Url gives a bracketed IPv6 host without its brackets; only such a host
    // holds ":", so that is the "begins with [" test. Url lower-cases hosts.
    const std::string& host = url->host();
    if (host != "localhost" && host.find('.') == std::string::npos && host.find(':') == std::string::npos)
        return std::nullopt;
    return url;
}

}  // namespace vyre::navigation
