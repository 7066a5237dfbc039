// Which of an extension's files a page that is not the extension's own may
// load: those its manifest lists as web accessible, and for the rest a
// "not found", so that no page learns which extensions are installed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/asking_origin.h"

namespace vyre::extensions {

// One group of listed files: "*" in a path pattern stands for any run of
// characters, "/" included.
struct WebAccessible {
    std::vector<std::string> resources;  // path patterns, no leading "/"
    std::vector<std::string> matches;    // the origins that may load them
    bool every_origin = false;           // a version 2 list: no matches, any page

    bool operator==(const WebAccessible&) const = default;
};

// Whether `pattern` is a match pattern that names origins:
// "<all_urls>", or scheme "://" host "/" path with the scheme "*", http or
// https, the host "*", "*." and a host, or a host, with an optional port.
bool is_origin_match_pattern(std::string_view pattern);

// Whether the match pattern `pattern` covers `origin` ("scheme://host[:port]").
// The pattern's path plays no part: a page's origin asks, not its path.
bool origin_matches(std::string_view pattern, std::string_view origin);

struct ExtensionFileAsk {
    bool own_view = false;  // the view is one of the extension's own pages
    SchemeAsk ask;
};

// Whether the file at `url_path` (the address's path, still encoded) of the
// extension whose origin is `own_origin` may go to who asks. The
// extension's own pages (their element loads name nobody), and documents of
// its origin wherever they are, get every file; anybody else only a listed
// one whose group takes the asking origin.
bool may_serve_extension_file(const ExtensionFileAsk& who, std::string_view own_origin, std::string_view url_path,
                              const std::vector<WebAccessible>& listed);

}  // namespace vyre::extensions
