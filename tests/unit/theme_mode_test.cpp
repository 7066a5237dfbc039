// Reading the page's reported colour scheme.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/notification/theme_mode.h"

namespace vyre::notify {
namespace {

// Holds parse_theme_mode to exactly three lower-case words; anything else gives nullopt, with no
// trimming.
TEST(ThemeMode, Parsing) {
    struct Case {
        std::string_view text;
        std::optional<ThemeMode> mode;
    };
    // The explicit length of 5 keeps the zero byte in the view; built from the literal alone it
    // would end at "dark" and match.
    const std::vector<Case> cases{
        {"light", ThemeMode::Light},
        {"dark", ThemeMode::Dark},
        {"system", ThemeMode::System},
        {"Dark", std::nullopt},
        {"LIGHT", std::nullopt},
        {" dark", std::nullopt},
        {"dark ", std::nullopt},
        {"auto", std::nullopt},
        {"", std::nullopt},
        {std::string_view("dark\0", 5), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_theme_mode(c.text), c.mode) << c.text;
}

}  // namespace
}  // namespace vyre::notify
