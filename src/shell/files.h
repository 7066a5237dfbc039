// Reading and writing the program's small files. Every write goes through a
// temporary file and a rename, so no reader ever sees half a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vyre::shell {

// The per-user data directory ($XDG_DATA_HOME, else ~/.local/share).
std::filesystem::path user_data_dir();

// Creates `dir` and its missing parents; new folders get `mode`.
Result<void> ensure_dir(const std::filesystem::path& dir, unsigned mode = 0700);

// ensure_dir for the program's own data: the folder, new or old, is left
// open to its owner only.
Result<void> ensure_private_dir(const std::filesystem::path& dir);

// The program's state files are small: one larger than this is not one it
// wrote, and is not read into memory.
inline constexpr std::size_t kStateFileLimit = 1u << 20;

// The file's whole text; nullopt when it does not exist; an error for any
// other failure, and for a file larger than `max_bytes`.
Result<std::optional<std::string>> read_text_file(const std::filesystem::path& path,
                                                  std::size_t max_bytes = SIZE_MAX);

// Replaces `path` whole: writes a new temporary file of a unique name beside
// it, syncs, renames. A link at `path` is replaced, never followed.
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view data,
                               unsigned mode = 0600);

}  // namespace vyre::shell
