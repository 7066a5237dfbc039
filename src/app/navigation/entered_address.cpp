#include "app/navigation/entered_address.h"

#include <string>

#include "base/text.h"

namespace vyre::navigation {
namespace {

bool has_white_space(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto [cp, n] = utf8_code_point_at(text, i);
        if (is_unicode_white_space(cp)) return true;
        i += n;
    }
    return false;
}

// True for an empty text as well, so the caller tests for that itself.
bool all_ascii_digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::optional<Url> parse_entered_address(std::string_view text) {
    std::string_view t = trim_unicode(text);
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
    // Refuses single words: "inbox" has no dot, while "inbox.example" passes.
    if (host != "localhost" && host.find('.') == std::string::npos && host.find(':') == std::string::npos)
        return std::nullopt;
    return url;
}

}  // namespace vyre::navigation
