// The client-side title bar of a window (a header bar): its tint and the
// back and forward buttons that follow the web view's history. Its widgets
// are built through shell/native.h.
#pragma once

#include <functional>
#include <string>

#include "shell/window.h"

namespace vyre::shell {

// Whether the window's title bar lies over its page rather than above it.
bool title_bar_over_page(const WindowSettings& s);

// The two inks a tinted bar draws in.
inline constexpr Rgb kLightInk{238, 238, 236};
inline constexpr Rgb kDarkInk{46, 52, 54};

// Whether the light ink stands out more from `tint` than the dark one (the
// contrast ratio of their relative luminances).
bool wants_light_ink(const Rgb& tint);

// What the desktop asks of a double click on a title bar
// (gtk-titlebar-double-click), as GTK names it.
std::string title_bar_double_click_setting();

}  // namespace vyre::shell
