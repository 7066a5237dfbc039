// An extension's content scripts and styles as the user scripts and styles
// of its own script world.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/extensions/extension_manifest.h"
#include "shell/window.h"

namespace vyre::extensions {

// The script world of the extension whose addresses have `host`.
std::string extension_world(const std::string& host);

// The manifest's match patterns as WebKit's address patterns: "*" as the
// scheme stands for http and https; none (every address) when
// "<all_urls>" is among them.
std::vector<std::string> engine_patterns(const std::vector<std::string>& matches);

struct ContentParts {
    std::vector<shell::UserScript> scripts;
    std::vector<shell::UserStyle> styles;
};

// For each content script, the `prelude` (the extension API) and then its
// files, read from `folder`, in `world`. A file that cannot be read is an
// error that names it.
Result<ContentParts> content_parts(const std::filesystem::path& folder, const std::vector<ContentScript>& scripts,
                                   const std::string& world, const std::string& prelude);

}  // namespace vyre::extensions
