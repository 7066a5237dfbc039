// Desktop entries (the .desktop files of launchers and autostart): values
// written so that a reader takes back exactly the text given, and an Exec
// line that runs one program whatever its path holds.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace vyre {

// A value of the string type: backslash, newline, tab and carriage return
// escaped. Other control characters and text that is not UTF-8 cannot be
// written and fail.
Result<std::string> desktop_entry_string(std::string_view value);

// The Exec value that runs `program` with no arguments: the path in double
// quotes with the quoting rule's escapes, "%" doubled so that no field code
// appears, then written as a string value.
Result<std::string> desktop_entry_exec(std::string_view program);

// A "[Desktop Entry]" group of the given lines (key, value already
// written), one a line, ending with a newline.
std::string desktop_entry_text(const std::vector<std::pair<std::string, std::string>>& lines);

}  // namespace vyre
