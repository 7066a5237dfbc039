/*
 * Decides which Cookie, User-Agent and Referer values a download request carries and turns
 * response bytes into text. build_download_headers assembles the list, calling referer_for for the
 * referrer and dropping whatever is_header_value refuses. For IP hosts, ip_host_cookie_header
 * filters the cookie store through parse_ip and the path rule, then hands the survivors to
 * join_cookies. The text helpers share decode_utf8, which reports whether its input was valid. No
 * state is kept between calls, so they can run in any order.
 */
#include "util/download_headers.h"

#include <arpa/inet.h>
#include <glib.h>

#include <algorithm>

namespace vyre::download {
namespace {

// Decodes UTF-8, replacing the longest invalid start of each bad sequence
// with U+FFFD (the Unicode "maximal subpart" practice).
std::string decode_utf8(std::string_view s, bool* valid) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(s.size());
    if (valid) *valid = true;
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // A len of 0 marks a byte that cannot start a sequence. The narrowed second-byte ranges
        // refuse overlong forms (after E0 and F0), surrogates (after ED) and values above U+10FFFF
        // (after F4).
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        if (b >= 0xC2 && b <= 0xDF) len = 2;
        else if (b == 0xE0) len = 3, lo = 0xA0;
        else if (b >= 0xE1 && b <= 0xEC) len = 3;
        else if (b == 0xED) len = 3, hi = 0x9F;
        else if (b >= 0xEE && b <= 0xEF) len = 3;
        else if (b == 0xF0) len = 4, lo = 0x90;
        else if (b >= 0xF1 && b <= 0xF3) len = 4;
        else if (b == 0xF4) len = 4, hi = 0x8F;
        // The lead byte counts as consumed even when it is invalid, so the loop always advances.
        // For E2 82 41, good stops at 2: one U+FFFD replaces E2 82, and 41 is then read as "A" on
        // the next round.
        size_t good = 1;
        while (len > 0 && good < len && i + good < s.size()) {
            auto c = static_cast<unsigned char>(s[i + good]);
            bool ok = good == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
            if (!ok) break;
            ++good;
        }
        if (len > 0 && good == len) {
            out.append(s.substr(i, len));
        } else {
            out.append(kReplacement);
            if (valid) *valid = false;
        }
        i += good;
    }
    return out;
}

}  // namespace

// Bytes from 0x80 up pass, and so does an empty value. CR and LF are refused, since either would
// end the header line inside the value.
bool is_header_value(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char ch) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20
        // without this cast.
        auto c = static_cast<unsigned char>(ch);
        return (c < 0x20 && c != '\t') || c == 0x7F;
    });
}

bool is_visible_ascii(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return c == '\t' || (c >= 0x20 && c <= 0x7E);
    });
}

std::string utf8_lossy(std::string_view bytes) { return decode_utf8(bytes, nullptr); }

std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            // Code points 0x80 to 0xFF take two bytes in UTF-8, hence the doubled reserve. For
            // 0xE9 the pair is 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string header_bytes_to_string(std::string_view bytes) {
    bool valid = false;
    std::string text = decode_utf8(bytes, &valid);
    // One bad sequence makes the whole value Latin-1; the two readings are not mixed. A lone 0xE9
    // is invalid UTF-8 and so comes out as U+00E9, not as U+FFFD.
    return valid ? text : latin1_to_utf8(bytes);
}

std::optional<std::string> trusted_page_url(const std::optional<std::string>& reported,
                                            const std::optional<Url>& current) {
    if (!reported || !current) return std::nullopt;
    auto page = Url::parse(*reported);
    // The comparison is with the window's current address, so a report from a page the window has
    // since left for another origin gives none.
    if (!page || !current->is_http() || !page->same_origin(*current)) return std::nullopt;
    return page->text();
}

std::optional<std::string> referer_for(const std::optional<std::string>& source, const Url& target) {
    if (!source) return std::nullopt;
    auto from = Url::parse(*source);
    if (!from || !from->is_http() || !target.is_http()) return std::nullopt;
    std::string value;
    // The scheme is part of an origin, so a step from https to http on one host lands in the else
    // branch and sends nothing. On the same origin the path stays; across origins it is cut to
    // "/".
    if (from->same_origin(target)) {
        value = from->without_credentials_and_fragment().text();
    } else {
        // A secure page's address never travels over plain http.
        if (from->scheme() == "https" && target.scheme() == "http") return std::nullopt;
        value = from->origin() + "/";
    }
    if (!is_header_value(value)) return std::nullopt;
    return value;
}

Headers build_download_headers(const std::optional<std::string>& cookie,
                               const std::optional<std::string>& user_agent,
                               const std::optional<std::string>& referrer_source, const Url& target) {
    Headers headers;
    // A refused value costs only its own header; the others are still sent.
    if (cookie && is_header_value(*cookie)) headers.emplace_back("Cookie", *cookie);
    if (user_agent && is_header_value(*user_agent)) headers.emplace_back("User-Agent", *user_agent);
    if (auto referer = referer_for(referrer_source, target)) headers.emplace_back("Referer", *referer);
    return headers;
}

std::optional<IpAddress> parse_ip(std::string_view text) {
    // inet_pton reads a C string and would stop at an embedded NUL, accepting the text before it
    // as the whole address.
    if (text.empty() || text.size() > 64 || text.find('\0') != std::string_view::npos) return std::nullopt;
    std::string s(text);
    IpAddress ip;
    if (inet_pton(AF_INET, s.c_str(), ip.bytes.data()) == 1) return ip;
    ip.v6 = true;
    if (inet_pton(AF_INET6, s.c_str(), ip.bytes.data()) == 1) return ip;
    return std::nullopt;
}

namespace {

// Each bracket is removed on its own, without asking for a pair. Whether the rest is an address is
// left to parse_ip.
std::string_view strip_brackets(std::string_view host) {
    if (host.starts_with('[')) host.remove_prefix(1);
    if (host.ends_with(']')) host.remove_suffix(1);
    return host;
}

bool cookie_path_matches(const std::optional<std::string>& cookie_path, std::string_view path) {
    // A missing path, or one that does not start with a slash, counts as "/".
    std::string_view cp = cookie_path && cookie_path->starts_with('/') ? std::string_view(*cookie_path) : "/";
    if (path == cp) return true;
    if (!path.starts_with(cp)) return false;
    // The path is longer than cp here, because equality returned above, so the index is in range.
    // "/docs" matches "/docs/a" but not "/docsx".
    return cp.ends_with('/') || path[cp.size()] == '/';
}

size_t cookie_path_length(const CookieRecord& c) { return c.path ? c.path->size() : 1; }

}  // namespace

bool is_ip_host(std::string_view host) { return parse_ip(strip_brackets(host)).has_value(); }

std::optional<std::string> ip_host_cookie_header(const std::vector<CookieRecord>& all, const Url& target,
                                                 std::int64_t now) {
    auto host = parse_ip(strip_brackets(target.host()));
    if (!host || now < 0) return std::nullopt;
    std::vector<CookieRecord> kept;
    for (const CookieRecord& c : all) {
        if (!c.domain) continue;
        std::string_view domain = *c.domain;
        if (domain.starts_with('.')) domain.remove_prefix(1);
        // Parsed addresses are compared, so "::1" matches "0:0:0:0:0:0:0:1". A domain that is a
        // name parses to none, which differs from the host and skips the cookie.
        if (parse_ip(strip_brackets(domain)) != host) continue;
        if (c.secure && target.scheme() != "https") continue;
        // A cookie without an expiry time is kept; one that expires exactly at now is already out.
        if (c.expires && (*c.expires < 1 || *c.expires <= now)) continue;
        if (!cookie_path_matches(c.path, target.path())) continue;
        kept.push_back(c);
    }
    // The stable sort leaves cookies with equally long paths in store order.
    std::stable_sort(kept.begin(), kept.end(), [](const CookieRecord& a, const CookieRecord& b) {
        return cookie_path_length(a) > cookie_path_length(b);
    });
    return join_cookies(kept);
}

std::optional<std::string> join_cookies(const std::vector<CookieRecord>& cookies) {
    if (cookies.empty()) return std::nullopt;
    std::string header;
    for (const CookieRecord& c : cookies) {
        if (!header.empty()) header += "; ";
        header += c.name + "=" + c.value;
    }
    // The check covers the joined text, so a single cookie with a control character loses the
    // whole header.
    if (!is_header_value(header)) return std::nullopt;
    return header;
}

std::string status_text(long code) {
    struct Phrase {
        long code;
        const char* text;
    };
    static constexpr Phrase kPhrases[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {102, "Processing"},
        {103, "Early Hints"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {207, "Multi-Status"},
        {208, "Already Reported"},
        {226, "IM Used"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {418, "I'm a teapot"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Entity"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {425, "Too Early"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"},
        {508, "Loop Detected"},
        {510, "Not Extended"},
        {511, "Network Authentication Required"},
    };
    const char* phrase = "<unknown status code>";
    for (const Phrase& p : kPhrases) {
        // The scan does not stop at a match, so if a code were listed twice the later phrase would
        // win.
        if (p.code == code) phrase = p.text;
    }
    return std::to_string(code) + " " + phrase;
}

std::optional<std::uint32_t> parse_decimal_u32(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : s) {
        if (!g_ascii_isdigit(c)) return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after each digit keeps n small enough that the next multiplication cannot
        // overflow 64 bits. "4294967295" passes, "4294967296" gives none, and leading zeros are
        // accepted.
        if (n > UINT32_MAX) return std::nullopt;
    }
    return static_cast<std::uint32_t>(n);
}

}  // namespace vyre::download
