// The extensions' own pages and files, on an address scheme of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/asking_origin.h"

namespace vyre::shell {

inline constexpr const char* kExtensionScheme = "webkit-extension";

// A request for an extension's file and who makes it.
struct ExtensionFileRequest {
    std::string host, path;  // of the address; the path still percent-encoded
    std::uint64_t view = 0;  // the asking view's extension_view_id
    SchemeAsk ask;
};

// The folder to answer `request` from: none for a host that no extension
// has, and for a file its extension keeps from whoever asks.
using ExtensionFolders = std::function<std::optional<std::filesystem::path>(const ExtensionFileRequest& request)>;

}  // namespace vyre::shell
