#include "app/extensions/host_permissions.h"

#include <string>

#include "app/extensions/web_accessible.h"
#include "base/text.h"

namespace vyre::extensions {

bool match_pattern_takes(std::string_view pattern, const Url& url) {
    if (!origin_matches(pattern, url.origin())) return false;
    if (pattern == "<all_urls>") return true;
    // origin_matches() took it, so it has "://" and a "/" after the host.
    std::string_view rest = pattern.substr(pattern.find("://") + 3);
    std::string target = url.path();
    if (url.query()) target += "?" + *url.query();
    return glob_matches(rest.substr(rest.find('/')), target);
}

bool host_permitted(const ExtensionManifest& manifest, const Url& url) {
    for (const auto* list : {&manifest.host_permissions, &manifest.optional_host_permissions})
        for (const std::string& pattern : *list)
            if (match_pattern_takes(pattern, url)) return true;
    return false;
}

}  // namespace vyre::extensions
