// The client-side title bar of a window (a GtkHeaderBar): its tint and the
// back and forward buttons that follow the web view's history.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/window.h"

namespace vyre::shell {

// Makes a header bar the title bar of `window`, with the buttons when asked for.
GtkWidget* build_title_bar(Window& window, GtkWindow* gtk_window, WebKitWebView* view, const WindowSettings& s);

// Whether the window's title bar lies over its page rather than above it.
bool title_bar_over_page(const WindowSettings& s);

// A transparent header bar laid over `content` (the web view), holding
// `menu` when there is one, which moves the window and takes the desktop's
// double-click action like a title bar. Returns what the window holds.
GtkWidget* build_title_bar_over_page(Window& window, GtkWindow* gtk_window, WebKitWebView* view,
                                     const WindowSettings& s, GtkWidget* content, GtkWidget* menu);

// Paints the window, its web view and its title bar in `color`, on this
// window only, with the title bar's and the menu bar's labels and buttons in
// the ink that reads best on it.
void tint_window(GtkWindow* window, WebKitWebView* view, const Rgb& color);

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
