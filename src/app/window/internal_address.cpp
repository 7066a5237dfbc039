#include "app/window/internal_address.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "app/window/multi_part_suffixes.h"
#include "base/text.h"

namespace vyre::window {

std::string root_domain(std::string_view host) {
    std::vector<std::string> labels;
    std::string lower = ascii_lower(host);
    for (std::size_t start = 0; start <= lower.size();) {
        std::size_t dot = lower.find('.', start);
        if (dot == std::string::npos) dot = lower.size();
        if (dot > start) labels.push_back(lower.substr(start, dot - start));
        start = dot + 1;
    }
    if (labels.empty()) return "";
    if (labels.size() == 1) return lower;
    auto last = [&](std::size_t n) {
        std::string out;
        for (std::size_t i = labels.size() - n; i < labels.size(); ++i) out += (out.empty() ? "" : ".") + labels[i];
        return out;
    };
    // An address literal is a site of its own: IPv6 (with or without its
    // brackets), and IPv4, which address parsing makes of every host that
    // ends in a number.
    if (lower.find(':') != std::string::npos) return lower;
    const std::string& end = labels.back();
    auto digits = [](std::string_view s, bool hex) {
        return std::all_of(s.begin(), s.end(), [hex](unsigned char c) { return hex ? std::isxdigit(c) : std::isdigit(c); });
    };
    if (digits(end, false) || (end.starts_with("0x") && digits(std::string_view(end).substr(2), true)))
        return last(labels.size());
    std::string candidate = last(2);
    for (std::string_view suffix : multi_part_suffixes())
        if (candidate == suffix && labels.size() >= 3) return last(3);
    return candidate;
}

bool is_internal_address(const Url& address, std::string_view configured_url, std::string_view pattern) {
    if (!pattern.empty()) {
        try {
            return std::regex_search(address.text(), std::regex(pattern.begin(), pattern.end()));
        } catch (const std::regex_error&) {
            // As the page does: a pattern that does not compile is no pattern.
        }
    }
    auto base = Url::parse(configured_url);
    if (!base || address.host().empty() || base->host().empty()) return false;
    if (address.host() == base->host()) return true;
    std::string root = root_domain(address.host());
    return !root.empty() && root == root_domain(base->host());
}

bool is_own_site_address(const Url& address, std::string_view configured_url, std::string_view pattern) {
    auto site = Url::parse(configured_url);
    // A scheme's own port is no port of the parsed address, so equal ports
    // here are equal ports on the wire.
    return site && address.scheme() == site->scheme() && address.port() == site->port() &&
           is_internal_address(address, configured_url, pattern);
}

}  // namespace vyre::window
