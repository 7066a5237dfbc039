// A remote-address pattern of the capability check: one literal origin.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/url.h"

namespace vyre::shell {

// The text form is scheme "://" host [":" port] "/*". Every ":" inside the
// host is written "\:", so an IPv6 host reads "[2001\:db8\:\:1]"; the ":"
// before the port is the only bare one. Nothing in it is a wildcard: the
// pattern stands for every address of exactly that origin.
struct OriginPattern {
    std::string scheme;          // lower-case
    std::string host;            // lower-case, unescaped; IPv6 without brackets
    std::optional<int> port;     // none for no port or the scheme's default port

    // Exactly the form above, or nullopt: a scheme of RFC 3986 characters;
    // a non-empty host of letters, digits and "-._~%!$&'+,;=" (bytes of
    // UTF-8 text allowed), or a bracketed IPv6 literal whose every ":" is
    // escaped; an optional port of 1 to 65535; the closing "/*".
    static std::optional<OriginPattern> parse(std::string_view pattern);

    // Scheme and port equal, host equal without regard to ASCII case. The
    // address's path, query and user part do not matter.
    bool matches(const Url& origin) const;
};

}  // namespace vyre::shell
