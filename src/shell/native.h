// The GTK window and the WebKit web view behind a shell window: for the
// shell's own modules (and tests) alone, so that nothing above the shell
// reaches the engine.
#pragma once

#include "shell/window.h"

namespace vyre::shell {

inline GtkWindow* native_window(const Window& window) { return window.window_; }
inline WebKitWebView* native_view(const Window& window) { return window.view_; }

// Gives a top-level window a group of its own: a modal dialog over it, which
// joins its parent's group, then blocks that window alone.
inline void give_own_window_group(GtkWindow* window) {
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, window);
    g_object_unref(group);
}

}  // namespace vyre::shell
