#include "app/passkey/relying_party.h"

#include <glib.h>

#include "base/public_suffix.h"
#include "base/url.h"
#include "base/text.h"

namespace vyre::passkey {
namespace {

// http is secure only on this machine; the names compare as the engine gives them.
bool is_secure(const FrameOrigin& origin) {
    if (origin.protocol == "https") return !origin.host.empty();
    if (origin.protocol == "http")
        return origin.host == "localhost" || origin.host == "127.0.0.1" || origin.host == "[::1]" ||
               origin.host.ends_with(".localhost");
    return false;
}

bool is_ip_literal(std::string_view host) {
    if (host.starts_with('[') && host.ends_with(']')) return true;
    return g_hostname_is_ip_address(std::string(host).c_str());
}

}  // namespace

FrameOrigin origin_from_text(std::string_view text) {
    auto url = Url::parse(text);
    if (!url || url->host().empty() || url->path() != "/" || url->query() || url->userinfo()) return {};
    const std::string& host = url->host();
    return frame_origin(url->scheme(), host.find(':') != std::string::npos ? "[" + host + "]" : host,
                        url->port().value_or(0));
}

FrameOrigin frame_origin(std::string_view protocol, std::string_view host, long port) {
    FrameOrigin origin{ascii_lower(protocol), std::string(host), 0};
    if (port > 0 && port <= 65535) origin.port = static_cast<std::uint16_t>(port);
    return origin;
}

std::optional<std::string> rp_id_for_origin(const FrameOrigin& origin, const std::optional<std::string>& requested) {
    if (!is_secure(origin)) return std::nullopt;
    const std::string effective = ascii_lower(origin.host);
    if (!requested) return effective;
    if (requested->empty()) return std::nullopt;
    const std::string id = ascii_lower(*requested);
    if (id == effective) return id;
    // An address has no parent domains: "0.0.1" is no site of 127.0.0.1.
    if (is_ip_literal(effective)) return std::nullopt;
    const bool parent = effective.size() > id.size() && effective.ends_with(id) &&
                        effective[effective.size() - id.size() - 1] == '.';
    if (!parent || !registrable_domain(id)) return std::nullopt;
    return id;
}

bool is_site_origin(const FrameOrigin& caller, const FrameOrigin& site) {
    if (caller.protocol.empty() || caller.protocol != site.protocol || caller.port != site.port) return false;
    const std::string a = ascii_lower(caller.host), b = ascii_lower(site.host);
    return !a.empty() && (a == b || a == "www." + b || b == "www." + a);
}

std::string origin_text(const FrameOrigin& origin) {
    std::string text = origin.protocol + "://" + origin.host;
    if (origin.port != 0) text += ":" + std::to_string(origin.port);
    return text;
}

}  // namespace vyre::passkey
