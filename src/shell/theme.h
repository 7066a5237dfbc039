// The colour scheme of the program's windows (and of their pages'
// prefers-color-scheme): GTK 3 keeps one for the whole application.
#pragma once

#include <optional>

namespace vyre::shell {

// Dark or light; none follows the desktop's own preference.
void set_color_scheme(std::optional<bool> dark);

}  // namespace vyre::shell
