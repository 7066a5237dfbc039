/*
 * Decides whether an extension's file may go to the page that asks for it.
 * may_serve_extension_file first lets the extension's own pages and origin through, then looks for
 * a listed group that takes both the asking origin and the path. Origins are compared by
 * origin_matches, which splits the pattern with parse_pattern, the same parser that
 * is_origin_match_pattern validates with, so both agree on what a pattern is.
 */
#include "app/extensions/web_accessible.h"

#include <algorithm>

#include "base/served_files.h"
#include "base/text.h"
#include "base/url.h"

namespace vyre::extensions {
namespace {

struct OriginPart {
    std::string scheme, host;  // scheme "*": http or https; host "*" or "*.x"
    std::optional<std::string> port;
};

std::optional<OriginPart> parse_pattern(std::string_view pattern) {
    auto sep = pattern.find("://");
    if (sep == std::string_view::npos) return std::nullopt;
    OriginPart part{ascii_lower(pattern.substr(0, sep)), "", std::nullopt};
    if (part.scheme != "*" && part.scheme != "http" && part.scheme != "https") return std::nullopt;
    std::string_view rest = pattern.substr(sep + 3);
    auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view host = rest.substr(0, slash);
    if (auto colon = host.rfind(':'); colon != std::string_view::npos && host.find(']') == std::string_view::npos) {
        std::string_view port = host.substr(colon + 1);
        if (port.empty() || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        part.port = std::string(port);
        host = host.substr(0, colon);
    }
    if (host.empty()) return std::nullopt;
    std::string_view name = host.starts_with("*.") ? host.substr(2) : host;
    // A star may only be the whole host or its first label, so "*." and "*.a.*" are both refused.
    if (host != "*" && (name.empty() || name.find('*') != std::string_view::npos)) return std::nullopt;
    part.host = ascii_lower(host);
    return part;
}

}  // namespace

bool is_origin_match_pattern(std::string_view pattern) {
    return pattern == "<all_urls>" || parse_pattern(pattern).has_value();
}

bool origin_matches(std::string_view pattern, std::string_view origin) {
    auto url = Url::parse(origin);
    // An origin that does not parse or is not http(s) matches no pattern, "<all_urls>" included.
    if (!url || !url->is_http()) return false;
    if (pattern == "<all_urls>") return true;
    auto part = parse_pattern(pattern);
    if (!part) return false;
    if (part->scheme != "*" && part->scheme != url->scheme()) return false;
    if (part->port && std::to_string(url->port().value_or(default_port(url->scheme()))) != *part->port) return false;
    // Url gives an IPv6 host without its brackets.
    std::string host = url->host().find(':') != std::string::npos ? "[" + url->host() + "]" : url->host();
    if (part->host == "*") return true;
    if (part->host.starts_with("*.")) {
        std::string_view domain = std::string_view(part->host).substr(2);
        // "*.example.com" takes "example.com" and "a.example.com". The test for the dot keeps
        // "notexample.com" out: the character before the suffix there is "t".
        return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                                  host[host.size() - domain.size() - 1] == '.');
    }
    return host == part->host;
}

bool may_serve_extension_file(const ExtensionFileAsk& who, std::string_view own_origin, std::string_view url_path,
                              const std::vector<WebAccessible>& listed) {
    // Being in an own view is enough only while the request names no asker; one that does is
    // judged by that origin below.
    if (who.own_view && !who.ask.names_asker()) return true;
    std::optional<std::string> asker = asking_origin(who.ask);
    if (asker && *asker == own_origin) return true;
    auto path = served_relative_path(url_path);
    if (!path || path->empty()) return false;
    return std::ranges::any_of(listed, [&](const WebAccessible& group) {
        // A group for every origin needs no asker. Any other group refuses a request whose origin
        // is unknown.
        bool takes_asker = group.every_origin || (asker && std::ranges::any_of(group.matches, [&](const auto& m) {
                                                      return origin_matches(m, *asker);
                                                  }));
        return takes_asker && std::ranges::any_of(group.resources, [&](const auto& r) { return glob_matches(r, *path); });
    });
}

}  // namespace vyre::extensions
