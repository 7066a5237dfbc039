// What the log says about an extension's scripts: their console output and
// the names they asked for that the program does not have.
#pragma once

#include <string>
#include <string_view>

namespace vyre::extensions {

// One log line (without the logger's prefix) for a console message of the
// extension's page `page` (its path): line breaks and other control
// characters are escaped, and a very long text is cut.
std::string console_line(std::string_view id, std::string_view page, std::string_view level, std::string_view text);

// The line for a name the extension read or called that the API lacks.
std::string missing_line(std::string_view id, std::string_view name);

}  // namespace vyre::extensions
