// The small state files the window builder reads back.
#pragma once

#include <optional>
#include <string_view>

#include "base/url.h"
#include "shell/window.h"

namespace vyre::window {

inline constexpr const char* kLastUrlFile = "last-url.txt";
inline constexpr const char* kTitleBarColorFile = "title-bar-color.txt";

// "r,g,b" with each part a decimal 0 to 255; spaces around parts allowed.
std::optional<shell::Rgb> parse_title_bar_color(std::string_view text);

// An http or https address, surrounding white space ignored.
std::optional<Url> parse_last_url(std::string_view text);

}  // namespace vyre::window
