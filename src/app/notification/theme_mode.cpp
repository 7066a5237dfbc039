/*
 * Turns a mode word into its enum value by exact comparison; "Dark" gives none.
 */
#include "app/notification/theme_mode.h"

namespace vyre::notify {

std::optional<ThemeMode> parse_theme_mode(std::string_view mode) {
    if (mode == "light") return ThemeMode::Light;
    if (mode == "dark") return ThemeMode::Dark;
    if (mode == "system") return ThemeMode::System;
    return std::nullopt;
}

}  // namespace vyre::notify
