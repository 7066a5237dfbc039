#include "app/window/sizing.h"

#include <algorithm>
#include <cmath>

namespace vyre::window {

shell::Size fit_inner_size(const config::WindowConfig& w, std::optional<WorkArea> area) {
    shell::Size size{w.width, w.height};
    if (!area || !std::isfinite(area->scale) || area->scale <= 0) return size;
    double width = area->physical_width / area->scale;
    double height = area->physical_height / area->scale;
    if (width > 0 && height > 40) {
        size.width = std::min(w.width, width);
        size.height = std::min(w.height, height - 40);
    }
    return size;
}

std::optional<shell::Size> minimum_inner_size(const config::WindowConfig& w) {
    if (w.min_width <= 0 && w.min_height <= 0) return std::nullopt;
    return shell::Size{w.min_width > 0 ? w.min_width : w.width, w.min_height > 0 ? w.min_height : w.height};
}

}  // namespace vyre::window
