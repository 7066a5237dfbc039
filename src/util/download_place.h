// A download is written under a hidden name beside its destination and takes
// a free name only once complete, so a failed one leaves nothing behind.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace vyre::download {

// A hidden name in `dir` that nothing has yet.
std::filesystem::path partial_path(const std::filesystem::path& dir);

// Creates a new hidden file in `dir` for writing: its descriptor and path.
Result<std::pair<int, std::filesystem::path>> create_partial(const std::filesystem::path& dir);

// Moves `from` to `wanted`, or to the next free name after it, never over an
// existing file. The final path, or an error text.
Result<std::filesystem::path> move_to_free_name(const std::filesystem::path& from,
                                                const std::filesystem::path& wanted);

// Removes what is left of a failed download, when anything is; a failure
// is logged.
void remove_partial(const std::filesystem::path& path);

// A hidden name of ours: ".vyre-", 16 hexadecimal digits, ".part", and
// the web engine's ".wkdownload" after it for the file it writes first.
bool is_partial_name(std::string_view name);

// Removes the partial files that an earlier run left in `dir` when it was
// killed mid-download: regular files of ours by name and owner, last written
// more than `age` before `now` (a younger one may belong to a copy of the
// program that still runs). The number removed.
std::size_t remove_stale_partials(const std::filesystem::path& dir, std::chrono::system_clock::time_point now,
                                  std::chrono::hours age = std::chrono::hours(24));

}  // namespace vyre::download
