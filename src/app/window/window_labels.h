// How windows are named: the main window, further app windows and popups.
// Every rule about a label lives here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vyre::window {

inline constexpr const char* kMainWindowLabel = "vyre";

// "vyre-N", a window the user asked for; "vyre-popup-N", one a page opened.
std::string app_window_label(std::uint32_t n);
std::string popup_label(std::uint32_t n);

bool is_popup_label(std::string_view label);
// Any window of ours but the main one: further app windows and popups.
bool is_further_window_label(std::string_view label);
// The main window and further app windows, not popups.
bool is_app_window_label(std::string_view label);
// A further app window's label as the counter makes it: "vyre-" and a
// number from 1, without leading zeros.
bool is_numbered_app_window_label(std::string_view label);

// Globs, "*" for any text, that cover every window of ours, popups too.
std::vector<std::string> window_label_globs();

}  // namespace vyre::window
