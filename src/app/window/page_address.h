// The address a window shows, and the main window's last address.
#pragma once

#include <optional>
#include <string>

#include "base/url.h"
#include "shell/app.h"

namespace vyre::window {

// The window's current address; none when its web view has none. Main thread only.
std::optional<Url> page_url(shell::Window& window);

// The same from any thread, by label: none when the window is gone or the
// main thread does not answer within 500 ms.
std::optional<Url> page_url(shell::App& app, const std::string& label);

// Writes the main window's http(s) address to "last-url.txt" when it is one
// of the site's own, on the site's scheme and port; failures are logged.
void save_last_url(shell::App& app);

}  // namespace vyre::window
