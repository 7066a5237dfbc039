// A download is written under a hidden name beside its destination and takes
// a free name only once complete, so a failed one leaves nothing behind.
#pragma once

#include <filesystem>
#include <utility>

#include "shell/result.h"

namespace vyre::download {

// A hidden name in `dir` that nothing has yet.
std::filesystem::path partial_path(const std::filesystem::path& dir);

// Creates a new hidden file in `dir` for writing: its descriptor and path.
Result<std::pair<int, std::filesystem::path>> create_partial(const std::filesystem::path& dir);

// Moves `from` to `wanted`, or to the next free name after it, never over an
// existing file. The final path, or an error text.
Result<std::filesystem::path> move_to_free_name(const std::filesystem::path& from,
                                                const std::filesystem::path& wanted);

// Removes what is left of a failed download; a failure is logged.
void remove_partial(const std::filesystem::path& path);

}  // namespace vyre::download
