#include "shell/origin_pattern.h"

#include <glib.h>

#include "base/text.h"

namespace vyre::shell {
namespace {

bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The first character must be a letter, so "1a" fails while "a1" passes.
bool valid_scheme(std::string_view s) {
    if (s.empty() || !ascii_alpha(s.front())) return false;
    for (char c : s)
        if (!ascii_alpha(c) && !ascii_digit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// A registered-name host character of the pattern: unreserved, "%", the
// sub-delimiters that mean nothing to a pattern, or a byte of UTF-8 text.
bool host_char(char c) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
    if (ascii_alpha(c) || ascii_digit(c)) return true;
    // "/", "*", "\", "@" and brackets are among those refused, so neither a path, a wildcard nor a
    // user part can slip into the host.
    switch (c) {
        case '-': case '.': case '_': case '~': case '%':
        case '!': case '$': case '&': case '\'': case '+': case ',': case ';': case '=':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<OriginPattern> OriginPattern::parse(std::string_view pattern) {
    auto sep = pattern.find("://");
    if (sep == std::string_view::npos) return std::nullopt;
    std::string_view scheme = pattern.substr(0, sep);
    if (!valid_scheme(scheme)) return std::nullopt;
    std::string_view rest = pattern.substr(sep + 3);
    // The size check comes first because `substr` would throw if the start, `size() - 2`, wrapped
    // round.
    if (rest.size() < 2 || rest.substr(rest.size() - 2) != "/*") return std::nullopt;
    std::string_view authority = rest.substr(0, rest.size() - 2);

    OriginPattern out;
    out.scheme = ascii_lower(scheme);
    std::size_t i = 0;
    if (!authority.empty() && authority.front() == '[') {
        // Bracketed IPv6: "\:" for every colon, nothing else escaped.
        std::string address;
        // Unescapes as it goes: "[\:\:1]" gives "::1", with `i` left on the "]".
        for (i = 1; i < authority.size() && authority[i] != ']'; ++i) {
            char c = authority[i];
            if (c == '\\') {
                if (i + 1 >= authority.size() || authority[i + 1] != ':') return std::nullopt;
                address += ':';
                ++i;
            } else if (c == ':') {
                return std::nullopt;
            } else {
                address += c;
            }
        }
        if (i >= authority.size()) return std::nullopt;  // no "]"
        ++i;
        if (address.find(':') == std::string::npos || !g_hostname_is_ip_address(address.c_str()))
            return std::nullopt;
        out.host = ascii_lower(address);
    } else {
        while (i < authority.size() && authority[i] != ':') {
            if (!host_char(authority[i])) return std::nullopt;
            ++i;
        }
        if (i == 0) return std::nullopt;
        out.host = ascii_lower(authority.substr(0, i));
    }

    if (i < authority.size()) {
        // Can only fail after a bracketed host, as in "[\:\:1]x"; the other branch stops at a ":"
        // or at the end.
        if (authority[i] != ':') return std::nullopt;
        std::string_view digits = authority.substr(i + 1);
        // Five digits at most keep `port` to 99999, so the sum cannot overflow before the range
        // check.
        if (digits.empty() || digits.size() > 5) return std::nullopt;
        int port = 0;
        for (char c : digits) {
            if (!ascii_digit(c)) return std::nullopt;
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) return std::nullopt;
        if (port != default_port(out.scheme)) out.port = port;
    }
    return out;
}

bool OriginPattern::matches(const Url& origin) const {
    // Only the host is lowered here; the scheme is compared just as `Url` gives it.
    return origin.scheme() == scheme && origin.port() == port && ascii_lower(origin.host()) == host;
}

}  // namespace vyre::shell
