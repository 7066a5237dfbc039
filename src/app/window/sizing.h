// A window's inner size and minimum size from its configuration.
#pragma once

#include <optional>

#include "app/config/config.h"
#include "shell/window.h"

namespace vyre::window {

struct WorkArea {
    double physical_width = 0, physical_height = 0, scale = 1;
};

// The configured size, reduced to fit the primary monitor's work area
// (leaving 40 points of height) when one is known and usable.
shell::Size fit_inner_size(const config::WindowConfig& w, std::optional<WorkArea> area);

// None unless a minimum is configured; a zero side takes the configured size.
std::optional<shell::Size> minimum_inner_size(const config::WindowConfig& w);

}  // namespace vyre::window
