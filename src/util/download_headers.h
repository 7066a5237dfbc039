// The request headers of a native download and the texts read from its
// response: pure rules, no HTTP client.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/url.h"

namespace vyre::download {

// A value that may go into a header: no byte below 0x20 but tab, no 0x7F.
bool is_header_value(std::string_view value);
// Only 0x20-0x7E and tab.
bool is_visible_ascii(std::string_view value);

// The bytes as UTF-8 text when they are valid UTF-8, else read as ISO-8859-1.
std::string header_bytes_to_string(std::string_view bytes);
// UTF-8 text with each invalid sequence (its longest valid start) replaced
// by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// A decimal number that fits 32 bits, an optional leading "+" allowed.
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);
// One character per byte, the byte's value its code point.
std::string latin1_to_utf8(std::string_view bytes);

// The page address the page reports, when it has the origin of the address
// the window really shows (and that one is http or https); normalised.
std::optional<std::string> trusted_page_url(const std::optional<std::string>& reported,
                                            const std::optional<Url>& current);

// The Referer for a request to `target` whose referrer source is `source`:
// the whole cleaned address on the same origin, the origin and "/" across
// origins, nothing from https to http.
std::optional<std::string> referer_for(const std::optional<std::string>& source, const Url& target);

using Headers = std::vector<std::pair<std::string, std::string>>;

// Cookie, User-Agent and Referer in that order, each only when it has a
// valid header value.
Headers build_download_headers(const std::optional<std::string>& cookie,
                               const std::optional<std::string>& user_agent,
                               const std::optional<std::string>& referrer_source, const Url& target);

struct IpAddress {
    bool v6 = false;
    std::array<std::uint8_t, 16> bytes{};  // IPv4 in the first four
    bool operator==(const IpAddress&) const = default;
};
// A dotted-quad IPv4 or an IPv6 address (no brackets, no zone).
std::optional<IpAddress> parse_ip(std::string_view text);
// The host is an IP literal; IPv6 brackets are allowed.
bool is_ip_host(std::string_view host);

struct CookieRecord {
    std::string name, value;
    std::optional<std::string> domain, path;
    bool secure = false;
    std::optional<std::int64_t> expires;  // seconds since the epoch
};

// The Cookie header for an address whose host is an IP literal, from every
// cookie of the store: those set for exactly that address, not expired at
// `now`, Secure only over https, whose path matches; longest path first.
std::optional<std::string> ip_host_cookie_header(const std::vector<CookieRecord>& all, const Url& target,
                                                 std::int64_t now);
// name=value pairs joined by "; "; none when empty or not a header value.
std::optional<std::string> join_cookies(const std::vector<CookieRecord>& cookies);

// "404 Not Found"; a code without a standard phrase gives
// "<code> <unknown status code>".
std::string status_text(long code);

}  // namespace vyre::download
