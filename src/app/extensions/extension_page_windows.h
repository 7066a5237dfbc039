// Extension pages in windows of their own: one per page key, raised when
// open, built anew once closed.
#pragma once

#include <optional>
#include <string>

#include "shell/app.h"

namespace vyre::extensions {

// Opens or raises the window of `page` (relative to the extension's root;
// none: its options page). Failures are logged. Main thread.
void open_extension_page_window(shell::App& app, const std::string& id, const std::optional<std::string>& page);

// The menu's request: the page recorded for `id`, when it has one.
void open_extension_settings(shell::App& app, const std::string& id);

// Some extension page window is shown or minimised.
bool any_page_window_open(shell::App& app);

}  // namespace vyre::extensions
