// The GTK window and the WebKit web view behind a shell window: for the
// shell's own modules (and tests) alone, so that nothing above the shell
// reaches the engine.
#pragma once

#include "shell/window.h"

namespace vyre::shell {

inline GtkWindow* native_window(const Window& window) { return window.window_; }
inline WebKitWebView* native_view(const Window& window) { return window.view_; }

}  // namespace vyre::shell
