// Texts compiled into the program at build time.
#pragma once

#include <string_view>

namespace vyre::embedded {

std::string_view app_config();    // chosen per program at build time
std::string_view local_site_dir();  // likewise; empty when the program has none
std::string_view shell_identity();  // likewise; not empty when the program takes the shell's identity
std::string_view shell_config();
// The page capability's own fields and the grants of plug-ins without a command here.
std::string_view capability_fields();
// Those fields with the windows' labels and the grant of every command: made
// from the command tables, so a command is granted where it is declared.
std::string_view capability();

}  // namespace vyre::embedded
