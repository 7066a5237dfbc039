// The monitors GDK knows, as plain data.
#pragma once

#include <optional>
#include <vector>

#include "shell/window.h"

namespace vyre::shell {

struct Monitor {
    Geometry bounds;     // logical pixels
    Geometry work_area;  // logical pixels, without panels
    double scale = 1;
};

std::vector<Monitor> monitors();
// The primary monitor, else the first; none without a display.
std::optional<Monitor> primary_monitor();

// Where the mouse pointer is, in logical pixels of the whole desktop; none
// without a display or a pointer.
struct PointerPosition {
    int x = 0, y = 0;
};
std::optional<PointerPosition> pointer_position();

// The monitor the window is on; none when it cannot be told.
std::optional<Monitor> monitor_of(const Window& window);

// Pulls a window rectangle that lies off every work area back onto the first
// one (shrunk to fit); one that shows at least a corner anywhere stays put.
Geometry keep_on_monitors(Geometry window, const std::vector<Monitor>& monitors);

}  // namespace vyre::shell
