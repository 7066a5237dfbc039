/*
 * Gathers the main window's position, size and scale, the monitors and the pointer into one
 * PlacementInput, hands it to the placement rules and moves the window to the point they return.
 * The three entry points do nothing when there is no main window. They share the process-wide
 * placement state, which they pass to the rules.
 */
#include "lib/window_placement.h"

#include <cmath>

#include "app/window/window_labels.h"
#include "shell/monitors.h"

namespace vyre {
namespace {

int physical(int logical, double scale) { return int(std::lround(logical * scale)); }

// The shell's monitors are in logical pixels; the rules take physical ones.
window::MonitorRecord record(const shell::Monitor& m) {
    // A scale of zero or less counts as 1, so the monitor's rectangles don't collapse to nothing
    // or flip.
    double s = m.scale > 0 ? m.scale : 1;
    return {physical(m.bounds.x, s),        physical(m.bounds.y, s),
            unsigned(physical(m.bounds.width, s)),  unsigned(physical(m.bounds.height, s)),
            physical(m.work_area.x, s),     physical(m.work_area.y, s),
            unsigned(physical(m.work_area.width, s)), unsigned(physical(m.work_area.height, s)),
            s};
}

window::PlacementInput placement_input(const shell::Window& main) {
    window::PlacementInput in;
    auto current = shell::monitor_of(main);
    // Without a current monitor the sizes below pass through unscaled, and window_scale stays
    // unset.
    double scale = current ? current->scale : 1;
    shell::Geometry g = main.current_geometry();
    in.window_position = window::PhysicalPoint{physical(g.x, scale), physical(g.y, scale)};
    // An empty size is left unset rather than passed on as zero.
    if (g.width > 0 && g.height > 0)
        in.window_size = window::PhysicalSize{unsigned(physical(g.width, scale)), unsigned(physical(g.height, scale))};
    if (current) {
        in.window_scale = scale;
        in.current_monitor = record(*current);
    }
    std::vector<window::MonitorRecord> all;
    for (const shell::Monitor& m : shell::monitors()) all.push_back(record(m));
    if (!all.empty()) in.monitors = std::move(all);
    if (auto primary = shell::primary_monitor()) in.primary_monitor = record(*primary);
    if (auto at = shell::pointer_position()) in.pointer = window::LogicalPoint{double(at->x), double(at->y)};
    return in;
}

// Moves by the point as it is, already logical. Without a point the window stays put and the
// placed flag is left alone.
void move_popover(shell::Window& main, std::optional<window::LogicalPosition> at) {
    if (!at) return;
    main.move(at->x, at->y);
    window::process_placement_state().popover_placed.store(true, std::memory_order_release);
}

}  // namespace

void place_popover_under_tray(shell::App& app, const window::IconRect& icon) {
    shell::Window* main = app.window(window::kMainWindowLabel);
    if (!main) return;
    move_popover(*main, window::place_popover_under_tray(placement_input(*main), icon, window::process_placement_state()));
}

void place_popover_fallback(shell::App& app) {
    shell::Window* main = app.window(window::kMainWindowLabel);
    if (!main) return;
    move_popover(*main, window::place_popover_fallback(placement_input(*main), window::process_placement_state()));
}

void place_window_near_tray(shell::App& app, const window::IconRect& icon) {
    shell::Window* main = app.window(window::kMainWindowLabel);
    if (!main) return;
    window::PlacementInput in = placement_input(*main);
    auto at = window::place_window_near_tray(in, icon, window::process_placement_state());
    if (!at) return;
    double scale = in.window_scale.value_or(1);
    // The rules answer in physical pixels and the shell moves in logical ones: at scale 2, x =
    // 1000 becomes 500. The fallback of 1 matches the factor placement_input used.
    main->move(int(std::lround(at->x / scale)), int(std::lround(at->y / scale)));
}

}  // namespace vyre
