#include "lib/main_window_placement.h"

#include <cmath>

#include "app/window/window_labels.h"
#include "shell/monitors.h"

namespace vyre {
namespace {

using window::PlacementInput;

// The shell's monitors are in logical pixels; the placements want physical.
window::MonitorRecord physical(const shell::Monitor& m) {
    auto px = [&](int v) { return static_cast<int>(std::lround(v * m.scale)); };
    auto size = [&](int v) { return static_cast<unsigned>(std::max(0L, std::lround(v * m.scale))); };
    return {px(m.bounds.x),    px(m.bounds.y),    size(m.bounds.width),    size(m.bounds.height),
            px(m.work_area.x), px(m.work_area.y), size(m.work_area.width), size(m.work_area.height),
            m.scale};
}

// The window's scale is its monitor's; none when that cannot be told.
std::optional<double> window_scale(const shell::Window& w) {
    auto m = shell::monitor_of(w);
    if (!m) return std::nullopt;
    return m->scale;
}

PlacementInput read_input(shell::Window& main) {
    PlacementInput in;
    std::optional<double> scale = window_scale(main);
    double s = scale.value_or(1.0);
    shell::Geometry g = main.current_geometry();
    in.window_position = window::PhysicalPoint{static_cast<int>(std::lround(g.x * s)),
                                               static_cast<int>(std::lround(g.y * s))};
    if (g.width > 0 && g.height > 0)
        in.window_size = window::PhysicalSize{static_cast<unsigned>(std::lround(g.width * s)),
                                              static_cast<unsigned>(std::lround(g.height * s))};
    in.window_scale = scale;
    std::vector<window::MonitorRecord> all;
    for (const auto& m : shell::monitors()) all.push_back(physical(m));
    if (!all.empty()) in.monitors = std::move(all);
    if (auto m = shell::monitor_of(main)) in.current_monitor = physical(*m);
    if (auto m = shell::primary_monitor()) in.primary_monitor = physical(*m);
    return in;
}

void popover_moved(shell::Window& main, const std::optional<window::LogicalPosition>& to) {
    if (!to) return;
    main.move(to->x, to->y);
    window::process_placement_state().popover_placed.store(true, std::memory_order_release);
}

}  // namespace

void move_popover_under_tray(shell::App& app, const window::IconRect& icon) {
    shell::Window* main = app.window(window::kMainWindowLabel);
    if (!main) return;
    popover_moved(*main, window::place_popover_under_tray(read_input(*main), icon, window::process_placement_state()));
}

void move_popover_fallback(shell::App& app) {
    shell::Window* main = app.window(window::kMainWindowLabel);
    if (!main) return;
    popover_moved(*main, window::place_popover_fallback(read_input(*main), window::process_placement_state()));
}

void move_window_near_tray(shell::App& app, const window::IconRect& icon) {
    shell::Window* main = app.window(window::kMainWindowLabel);
    if (!main) return;
    auto to = window::place_window_near_tray(read_input(*main), icon, window::process_placement_state());
    if (!to) return;
    double s = window_scale(*main).value_or(1.0);
    main->move(static_cast<int>(std::lround(to->x / s)), static_cast<int>(std::lround(to->y / s)));
}

}  // namespace vyre
