// The client-side title bar of a window (a GtkHeaderBar): its tint and the
// back and forward buttons that follow the web view's history.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/window.h"

namespace vyre::shell {

// Makes `bar` the title bar of `window`, with the buttons when asked for.
GtkWidget* build_title_bar(Window& window, GtkWindow* gtk_window, WebKitWebView* view, const WindowSettings& s);

// Paints the window, its web view and its title bar in `color`, on this
// window only.
void tint_window(GtkWindow* window, WebKitWebView* view, const Rgb& color);

// What the desktop asks of a double click on a title bar
// (gtk-titlebar-double-click), as GTK names it.
std::string title_bar_double_click_setting();

}  // namespace vyre::shell
