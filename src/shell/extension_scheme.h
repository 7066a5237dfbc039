// The extensions' own pages and files, on an address scheme of their own.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vyre::shell {

inline constexpr const char* kExtensionScheme = "webkit-extension";

// The folder of the extension whose addresses have `host`; none for a host
// that no extension has.
using ExtensionFolders = std::function<std::optional<std::filesystem::path>(const std::string& host)>;

// Serves the scheme on `context` from the folders `folders` names (read at
// each request, so it may be filled in later). The scheme is secure and may
// fetch its own files.
void register_extension_scheme(WebKitWebContext* context, std::shared_ptr<ExtensionFolders> folders);

}  // namespace vyre::shell
