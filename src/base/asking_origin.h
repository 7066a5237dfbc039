// Who asks for a file that one of the program's schemes serves. WebKit
// names no frame for such a request: fetches and frame loads carry an
// Origin or Referer header (which a page cannot forge), element loads
// (scripts, images, style sheets) carry neither, and for those the view's
// main document is the best stand-in there is.
#pragma once

#include <optional>
#include <string>

namespace vyre {

struct SchemeAsk {
    std::optional<std::string> origin_header, referer_header;  // as the request has them
    std::optional<std::string> document;  // address of the view's committed main document
    // Whether the request carries a header that names who asks.
    bool names_asker() const { return origin_header || referer_header; }
};

// The asking document's origin ("scheme://host[:port]"): the Origin
// header's, else the Referer's, else the main document's. None when the
// one that counts names no origin (an opaque "null" Origin, no document).
std::optional<std::string> asking_origin(const SchemeAsk& ask);

}  // namespace vyre
