#include "app/config/origins.h"

#include <algorithm>

#include <glib.h>

#include "base/public_suffix.h"
#include "base/text.h"
#include "base/url.h"
#include "shell/origin_pattern.h"

namespace vyre::config {
namespace {


bool is_ip_literal(const std::string& host) { return g_hostname_is_ip_address(host.c_str()); }

constexpr std::string_view forbidden_host_chars = "*?(){}\\";

}  // namespace

// Holds only when the host is itself the registrable domain: "example.com" passes,
// "app.example.com" does not. The host is lowered before the comparison, and a closing dot is
// refused outright.
bool is_registrable_domain(std::string_view host) {
    if (host.empty() || host.back() == '.') return false;
    auto domain = registrable_domain(host);
    return domain && ascii_lower(host) == *domain;
}

std::string origin_pattern(std::string_view scheme, std::string_view host, std::string_view port_text) {
    std::string out(scheme);
    out += "://";
    for (char c : host) {
        if (c == ':') out += '\\';
        out += c;
    }
    out += port_text;
    out += "/*";
    return out;
}

Result<void> add_origin_pattern(std::string_view scheme, std::string_view host, std::string_view port_text,
                                std::vector<std::string>& list) {
    std::string pattern = origin_pattern(scheme, host, port_text);
    if (!shell::OriginPattern::parse(pattern)) return fail("Invalid remote origin pattern '" + pattern + "'");
    if (std::find(list.begin(), list.end(), pattern) == list.end()) list.push_back(std::move(pattern));
    return {};
}

Result<std::vector<std::string>> configured_origin_patterns(const VyreConfig& config) {
    std::vector<std::string> list;
    for (const WindowConfig& window : config.windows) {
        if (window.url_type != "web") continue;
        auto url = Url::parse(window.url);
        if (!url) return fail("Invalid window address '" + window.url + "': not an absolute address");
        if (url->host().empty()) return fail("Remote IPC requires a hostname");
        // These characters are refused before the host is put into a pattern, so it names one
        // literal host.
        if (!url->is_http() || url->host().find_first_of(forbidden_host_chars) != std::string::npos)
            return fail("Remote IPC requires a literal HTTP or HTTPS origin");

        std::string port_text = url->port() ? ":" + std::to_string(*url->port()) : std::string();
        // Url gives an IPv6 host without its brackets; only such a host holds ":".
        const std::string& bare = url->host();
        std::string host = bare.find(':') != std::string::npos ? "[" + bare + "]" : bare;
        if (auto added = add_origin_pattern(url->scheme(), host, port_text, list); !added) return Error{added.error()};

        if (host.front() == '[' || host.back() == '.' || is_ip_literal(host)) continue;
        constexpr std::string_view www = "www.";
        if (host.starts_with(www)) {
            std::string apex = host.substr(www.size());
            if (is_registrable_domain(apex))
                if (auto added = add_origin_pattern(url->scheme(), apex, port_text, list); !added)
                    return Error{added.error()};
        } else if (is_registrable_domain(host)) {
            if (auto added = add_origin_pattern(url->scheme(), std::string(www) + host, port_text, list); !added)
                return Error{added.error()};
        }
    }
    return list;
}

}  // namespace vyre::config
