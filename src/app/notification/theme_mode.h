// The colour scheme the page's theme script reports for the app's windows.
#pragma once

#include <optional>
#include <string_view>

namespace vyre::notify {

// System: no theme of the program's own, the window follows the desktop.
enum class ThemeMode { Light, Dark, System };

// "light", "dark" or "system", matched exactly (no case folding, no
// trimming); none for any other text.
std::optional<ThemeMode> parse_theme_mode(std::string_view mode);

}  // namespace vyre::notify
