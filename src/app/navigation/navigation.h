// Moving a window's web view through its pages: back, forward, home, reload.
#pragma once

#include <optional>
#include <string_view>

#include "app/config/config.h"
#include "base/url.h"
#include "shell/app.h"

namespace vyre::navigation {

// The configured start address as a window's home; none for a bad configuration.
std::optional<Url> home_address(const config::WindowConfig& first);

void step_webview_history(shell::Window& window, bool back);
void navigate_home(shell::Window& window);
void reload_webview(shell::Window& window);

// The end of the open-address prompt: loads what the user typed, when they
// chose Open and the text is an address the prompt accepts.
void open_entered_address(shell::Window& window, bool opened, std::string_view text);

enum class NavigateAction { Reload, Back, Forward, Home };

// Exact, case-sensitive; anything else is the error text pages get.
Result<NavigateAction> parse_navigate_action(std::string_view action);
Result<void> webview_navigate(shell::Window& window, std::string_view action);

}  // namespace vyre::navigation
