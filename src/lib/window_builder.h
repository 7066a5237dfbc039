// Builds every window of the application from the first window configuration.
// It wires each window to the extensions, navigation, notifications and
// passkeys, so it sits above all of them, at start-up.
#pragma once

#include <string_view>

#include "app/window/app_state.h"
#include "app/window/window_request.h"
#include "shell/app.h"

namespace vyre::window {

inline constexpr const char* kNoWindowsError = "vyre.json must define at least one window configuration";

// An app window on the configured start address, built hidden.
Result<shell::Window*> build_configured_window(shell::App& app, const config::VyreConfig& config,
                                               const MultiWindowState& state, std::string_view label);

Result<shell::Window*> build_webview_window(shell::App& app, const config::VyreConfig& config,
                                            const MultiWindowState& state, WindowRequest request);

}  // namespace vyre::window
