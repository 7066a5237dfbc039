// The page capabilities: the compiled-in one, made from the command tables,
// and the run-time one that lets the configured sites call the same commands.
#pragma once

#include "app/config/config.h"
#include "shell/app.h"

namespace vyre {

inline constexpr const char* kConfiguredOriginsCapability = "vyre-configured-origins";

// The compiled-in capability `base`, for the configured remote origins instead
// of local pages; none when no window is a "web" window.
Result<std::optional<shell::Capability>> configured_origins_capability(const shell::Capability& base,
                                                                       const config::VyreConfig& config);

Result<void> grant_configured_origins(shell::App& app, const config::VyreConfig& config);

}  // namespace vyre
