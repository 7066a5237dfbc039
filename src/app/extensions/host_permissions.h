// Where an extension's host permissions reach: the match patterns of its
// manifest against a web address.
#pragma once

#include <string_view>

#include "app/extensions/extension_manifest.h"
#include "base/url.h"

namespace vyre::extensions {

// Whether the match pattern takes `url`: its origin as origin_matches()
// reads it (http and https addresses only), and its path with the query
// as the pattern's path, where "*" stands for any run of characters.
bool match_pattern_takes(std::string_view pattern, const Url& url);

// Whether one of the extension's host permissions (granted or optional, as
// every permission is granted) takes `url`.
bool host_permitted(const ExtensionManifest& manifest, const Url& url);

}  // namespace vyre::extensions
