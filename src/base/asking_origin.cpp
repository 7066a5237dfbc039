#include "base/asking_origin.h"

#include "base/url.h"

namespace vyre {

std::optional<std::string> asking_origin(const SchemeAsk& ask) {
    const std::optional<std::string>& named =
        ask.origin_header ? ask.origin_header : ask.referer_header ? ask.referer_header : ask.document;
    auto url = named ? Url::parse(*named) : std::nullopt;
    // "null" and an address with no host (about:blank, data:) are opaque.
    if (!url || url->host().empty()) return std::nullopt;
    return url->origin();
}

}  // namespace vyre
