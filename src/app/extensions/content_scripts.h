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

// What "<all_urls>" stands for as WebKit's address patterns: every address
// a document can have of its own. Not WebKit's empty list, which also takes
// frames with none (about:blank, about:srcdoc, blob:, data:).
std::vector<std::string> all_addresses();

// The manifest's match patterns as WebKit's address patterns: "*" as the
// scheme stands for http and https, "<all_urls>" for all_addresses().
std::vector<std::string> engine_patterns(const std::vector<std::string>& matches);

// `script` (its source, allow and block lists) as a script for every frame
// that runs only in a blank frame whose creator those lists take; `name`
// names it in errors.
std::string blank_frame_source(const shell::UserScript& script, const std::string& name);

// The text of the file `name` (a path as in the manifest) in the extension's
// `folder`; a path that leaves the folder is refused. Errors name the file.
Result<std::string> read_extension_file(const std::filesystem::path& folder, const std::string& name);

struct ContentParts {
    std::vector<shell::UserScript> scripts;
    std::vector<shell::UserStyle> styles;
};

// For each content script, the `prelude` (the extension API) and then its
// files, read from `folder`, in `world`; with match_about_blank the same
// again through blank_frame_source. Styles never reach a blank frame. A
// file that cannot be read is an error that names it.
Result<ContentParts> content_parts(const std::filesystem::path& folder, const std::vector<ContentScript>& scripts,
                                   const std::string& world, const std::string& prelude);

}  // namespace vyre::extensions
