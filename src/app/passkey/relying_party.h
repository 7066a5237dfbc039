// Which site a passkey request speaks for: the origin of the frame that sent
// it, as the engine records it, and the relying-party id it may claim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vyre::passkey {

struct FrameOrigin {
    std::string protocol;    // ASCII lower case
    std::string host;        // as the engine gives it
    std::uint16_t port = 0;  // 0: the scheme's default
};

// The engine's security-origin values as a frame origin: a port outside 0
// to 65535 counts as the default.
FrameOrigin frame_origin(std::string_view protocol, std::string_view host, long port);

// A frame's serialised origin ("https://host:port", "null" for an opaque
// one) as a frame origin; an origin that is no address has no protocol, so
// no relying party accepts it.
FrameOrigin origin_from_text(std::string_view text);

// The relying-party id a request from `origin` belongs to: the page's own
// domain, or the `requested` id when it is that domain or a registrable
// parent of it. None for an origin that is not secure or an id it may not
// claim; the page is then answered "SecurityError".
std::optional<std::string> rp_id_for_origin(const FrameOrigin& origin, const std::optional<std::string>& requested);

// Whether a request from `caller` speaks for the site at `site` (the
// window's configured address): its scheme, host and port, or the host's
// "www." twin; hosts compare in any case.
bool is_site_origin(const FrameOrigin& caller, const FrameOrigin& site);

// "https://host", with ":port" when the port is not the default: the origin
// the client data names.
std::string origin_text(const FrameOrigin& origin);

}  // namespace vyre::passkey
