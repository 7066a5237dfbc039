// Files served from a folder to pages: the local site and the extensions.
// A request names a file by its address path, which a page controls, so
// the answer is a file inside the folder or nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vyre {

// The regular file that `url_path` (the path of a request address, still
// percent-encoded, with or without a leading "/") names inside `root`.
// The path is decoded once; NUL, a ".." component, an absolute path and a
// file that lies outside `root` once symbolic links are resolved (compared
// by path components) are refused, as are folders and missing files.
Result<std::filesystem::path> resolve_served_file(const std::filesystem::path& root, std::string_view url_path);

// The path inside the folder that `url_path` names, as resolve_served_file
// reads it: decoded once, without leading separators and without empty and
// "." components ("a/./b//c" is "a/b/c"; "/" is ""). None for a bad escape,
// a NUL or a ".." component.
std::optional<std::string> served_relative_path(std::string_view url_path);

// The MIME type a file's name implies; "application/octet-stream" when it
// implies none.
std::string_view mime_type_for(const std::filesystem::path& file);

}  // namespace vyre
