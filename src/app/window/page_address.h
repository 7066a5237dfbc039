// The address a window shows, and the main window's last address.
#pragma once

#include <optional>

#include "shell/app.h"
#include "shell/url.h"

namespace vyre::window {

// The window's current address; none when its web view has none.
std::optional<Url> page_url(shell::Window& window);

// Writes the main window's http(s) address to "last-url.txt"; failures are logged.
void save_last_url(shell::App& app);

}  // namespace vyre::window
