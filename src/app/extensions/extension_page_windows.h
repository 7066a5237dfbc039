// Extension pages in windows of their own: one per page key, raised when
// open, built anew once closed.
#pragma once

#include <optional>
#include <string>

#include "shell/app.h"

namespace vyre::extensions {

// An options page keeps the window's fixed size; a popup takes its
// content's.
enum class PageFit { fixed, content };

// Opens or raises the window of `page` (relative to the extension's root;
// none: its options page). Failures are logged. Main thread.
void open_extension_page_window(shell::App& app, const std::string& id, const std::optional<std::string>& page,
                                PageFit fit = PageFit::fixed);

// The menu's request. For an extension with an action, that action: its
// popup for the active tab, else its onClicked; for one without, the page
// recorded for `id`, when it has one.
void open_extension_settings(shell::App& app, const std::string& id);

// Some extension page window is shown or minimised.
bool any_page_window_open(shell::App& app);

}  // namespace vyre::extensions
