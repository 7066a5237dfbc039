// Texts compiled into the program at build time.
#pragma once

#include <string_view>

namespace vyre::embedded {

std::string_view app_config();    // chosen per program at build time
std::string_view shell_config();
std::string_view capability();

std::string_view script_native_handle();
std::string_view script_inject_style();
std::string_view script_toast();
std::string_view script_link_policy();
std::string_view script_oauth();
std::string_view script_frame_links();
std::string_view script_find();
std::string_view script_fullscreen_polyfill();
std::string_view script_event();
std::string_view script_page_style();
std::string_view script_theme();
std::string_view script_title_bar_color();
std::string_view script_passkeys();

}  // namespace vyre::embedded
