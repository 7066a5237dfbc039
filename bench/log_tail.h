// The end of a program's log, for the runners' error messages; apart from
// the page server so that runners that need no server link none.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace vyre::bench {

// The last `max_lines` lines of `file`, each indented.
std::string tail(const std::filesystem::path& file, std::size_t max_lines);

}  // namespace vyre::bench
