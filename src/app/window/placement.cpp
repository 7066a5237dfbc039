/*
 * Computes where a window goes beside a tray icon, or in a corner of the work area when the icon
 * has no size. Each placement picks a monitor, works out a target point and clamps it to that
 * monitor's work area. The popover placements work in logical points and the accessory one in
 * physical pixels, so lengths have to be converted before they are compared. The two flags of
 * PlacementState carry over between calls: the popover code only reads its flag, while the
 * accessory code swaps its own.
 */
#include "app/window/placement.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vyre::window {
namespace {

// Rounds halves away from zero and saturates to the int range; a value that
// is not finite is 0 (never reached from clamp_axis with finite inputs).
int to_int(double v) {
    // Casting a NaN or an out-of-range double to int is undefined, so both cases are settled
    // before the cast at the end.
    if (!std::isfinite(v)) return 0;
    double r = std::round(v);
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(r);
}

int clamp_axis(double v, double size, double area, double area_size) {
    if (!std::isfinite(v) || !std::isfinite(size) || !std::isfinite(area) || !std::isfinite(area_size))
        return to_int(area);
    // A window 2000 wide in an area of 1920 at 0 would give an upper bound of -80; the outer max
    // lifts it to 0, so the left edge stays visible.
    double hi = std::max(area + area_size - size, area);
    return to_int(std::min(std::max(v, area), hi));
}

// A scale factor that can divide: positive and finite, else 1.0.
double usable_scale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0; }
// The fallback differs by caller: the popover placements assume 1.0 for an unknown window factor,
// the accessory one 2.0.
double usable_scale(std::optional<double> scale, double fallback) {
    return scale && std::isfinite(*scale) && *scale > 0 ? *scale : fallback;
}

bool half_open_contains(double x, double y, double rx, double ry, double rw, double rh) {
    return x >= rx && x < rx + rw && y >= ry && y < ry + rh;
}

struct Rect {
    double x, y, width, height;
};

// The factor matters only for an icon given in logical points; a physical one comes back unchanged
// whatever s is.
Rect to_physical(const IconRect& icon, double s) {
    if (icon.unit == IconRect::Unit::Physical) return {icon.x, icon.y, icon.width, icon.height};
    return {icon.x * s, icon.y * s, icon.width * s, icon.height * s};
}

// The window's current monitor, else the primary one.
std::optional<MonitorRecord> current_or_primary(const PlacementInput& in) {
    return in.current_monitor ? in.current_monitor : in.primary_monitor;
}

}  // namespace

std::pair<int, int> clamp_to_monitor(double x, double y, double w, double h, double ax, double ay, double aw,
                                     double ah) {
    return {clamp_axis(x, w, ax, aw), clamp_axis(y, h, ay, ah)};
}

MonitorLogicalRect monitor_logical_rect(const MonitorRecord& m) {
    double s = usable_scale(m.scale);
    return {m.x / s,      m.y / s,      m.width / s,      m.height / s, m.work_x / s,
            m.work_y / s, m.work_width / s, m.work_height / s, 1.0};
}

// Each frame is divided by its own monitor's factor, so logical frames need not join up: a 3840
// pixel wide monitor at 0 with factor 2.0 ends at 1920, while its neighbour at pixel 3840 with
// factor 1.0 starts at 3840. A point between them has no monitor, which is why callers keep a
// fallback.
std::optional<std::size_t> monitor_at_logical_point(const std::vector<MonitorRecord>& monitors, double x, double y) {
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        MonitorLogicalRect r = monitor_logical_rect(monitors[i]);
        if (half_open_contains(x, y, r.x, r.y, r.width, r.height)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> monitor_at_physical_point(const std::vector<MonitorRecord>& monitors, double x,
                                                     double y) {
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const MonitorRecord& m = monitors[i];
        if (half_open_contains(x, y, m.x, m.y, m.width, m.height)) return i;
    }
    return std::nullopt;
}

std::vector<LogicalArea> logical_work_areas(const std::vector<MonitorRecord>& monitors) {
    std::vector<LogicalArea> out;
    out.reserve(monitors.size());
    for (const MonitorRecord& m : monitors) {
        MonitorLogicalRect r = monitor_logical_rect(m);
        out.push_back({r.work_x, r.work_y, r.work_width, r.work_height});
    }
    return out;
}

std::optional<std::pair<double, double>> window_logical_size(const MonitorLogicalRect& rect,
                                                             std::optional<PhysicalSize> outer_size,
                                                             std::optional<double> window_scale) {
    // The size is divided by the window's own factor, not by that of the monitor it is headed for:
    // 800 pixels at 2.0 are 400 points.
    if (!outer_size) return std::nullopt;
    double s = usable_scale(window_scale, 1.0);
    return std::pair{outer_size->width / s * rect.unit, outer_size->height / s * rect.unit};
}

PlacementState& process_placement_state() {
    static PlacementState state;
    return state;
}

std::optional<LogicalPosition> place_popover_under_tray(const PlacementInput& in, const IconRect& icon,
                                                        const PlacementState& state) {
    // 2. The icon in physical pixels by the window's factor.
    double s = usable_scale(in.window_scale, 1.0);
    // This uses the window's factor, before s may be replaced by that of the pointer's monitor
    // below. A logical icon is therefore multiplied by one factor and divided by the other, and
    // keeps its numbers only when the two are equal.
    Rect p = to_physical(icon, s);
    // 3. No icon size: the fallback.
    if (p.width <= 0 && p.height <= 0) return place_popover_fallback(in, state);
    // 4. The factor of the screen under the pointer, all edges inclusive.
    if (in.pointer && in.monitors) {
        // The first match in list order wins, and with inclusive edges a point on a shared border
        // goes to the earlier monitor. Without a match s stays the window's factor. For a physical
        // icon at x 2000, 40 wide, a factor of 2.0 gives x 1000, width 20 and centre 1010.
        for (const MonitorRecord& m : *in.monitors) {
            MonitorLogicalRect r = monitor_logical_rect(m);
            if (in.pointer->x >= r.x && in.pointer->x <= r.x + r.width && in.pointer->y >= r.y &&
                in.pointer->y <= r.y + r.height) {
                s = usable_scale(m.scale);
                break;
            }
        }
    }
    // 5. The icon in logical points and its centre.
    double ix = p.x / s, iy = p.y / s, iw = p.width / s, ih = p.height / s;
    double cx = ix + iw / 2, cy = iy + ih / 2;
    // 6. The monitor under the centre, else the current one, else the primary one.
    std::optional<MonitorRecord> monitor;
    if (in.monitors)
        if (auto i = monitor_at_logical_point(*in.monitors, cx, cy)) monitor = (*in.monitors)[*i];
    if (!monitor) monitor = current_or_primary(in);
    if (!monitor) return std::nullopt;
    // 7.
    MonitorLogicalRect area = monitor_logical_rect(*monitor);
    auto size = window_logical_size(area, in.window_size, in.window_scale);
    if (!size) return std::nullopt;
    auto [w, h] = *size;
    // 8., 9.
    double tx = cx - w / 2;
    // An icon at y 0 that is 22 points high puts the window's top at 28, before the clamp.
    double ty = iy + ih + 6 * area.unit;
    auto [x, y] = clamp_to_monitor(tx, ty, w, h, area.work_x, area.work_y, area.work_width, area.work_height);
    return LogicalPosition{x, y};
}

std::optional<LogicalPosition> place_popover_fallback(const PlacementInput& in, const PlacementState& state) {
    // 2. Once placed, a window whose centre is on some work area stays.
    if (state.popover_placed.load(std::memory_order_acquire)) {
        // When the monitors, position or size are unknown, a window placed before is left alone,
        // since nothing shows that it is out of sight.
        if (!in.monitors || in.monitors->empty()) return std::nullopt;
        if (!in.window_position || !in.window_size) return std::nullopt;
        double s = usable_scale(in.window_scale, 1.0);
        // Dividing by 2.0 keeps the half pixel of an odd size, which an unsigned division would
        // drop: 801 gives 400.5.
        double cx = (in.window_position->x + in.window_size->width / 2.0) / s;
        double cy = (in.window_position->y + in.window_size->height / 2.0) / s;
        // Only when no work area holds the centre, for instance after a monitor was unplugged,
        // does control go on to place the window again.
        for (const LogicalArea& a : logical_work_areas(*in.monitors))
            if (half_open_contains(cx, cy, a.x, a.y, a.width, a.height)) return std::nullopt;
    }
    // 3.
    auto monitor = current_or_primary(in);
    if (!monitor) return std::nullopt;
    // 4.
    MonitorLogicalRect area = monitor_logical_rect(*monitor);
    auto size = window_logical_size(area, in.window_size, in.window_scale);
    if (!size) return std::nullopt;
    auto [w, h] = *size;
    // 5., 6. The top right corner: 12 points in, 6 down.
    double tx = area.work_x + area.work_width - w - 12 * area.unit;
    // With a work area of 1440 by 875 at (0, 25) and a window 400 wide, the target is (1028, 31).
    double ty = area.work_y + 6 * area.unit;
    auto [x, y] = clamp_to_monitor(tx, ty, w, h, area.work_x, area.work_y, area.work_width, area.work_height);
    return LogicalPosition{x, y};
}

std::optional<PhysicalPosition> place_window_near_tray(const PlacementInput& in, const IconRect& icon,
                                                       PlacementState& state) {
    // 1.
    if (!in.window_size) return std::nullopt;
    double w = in.window_size->width, h = in.window_size->height;
    // 2. The window's factor, 2.0 when unknown.
    double s = usable_scale(in.window_scale, 2.0);
    // This first conversion serves to find the monitor; the final position uses the icon converted
    // again with that monitor's factor.
    Rect p = to_physical(icon, s);
    if (p.width <= 0 && p.height <= 0) return std::nullopt;
    double cx = p.x + p.width / 2, cy = p.y + p.height / 2;
    // 3. The monitor under the centre, else the current one, else the primary one.
    std::optional<MonitorRecord> monitor;
    if (in.monitors)
        if (auto i = monitor_at_physical_point(*in.monitors, cx, cy)) monitor = (*in.monitors)[*i];
    if (!monitor) monitor = current_or_primary(in);
    // The returns up to here leave tray_window_placed untouched, so an attempt that lacks a size,
    // icon or monitor does not use up the first placement.
    if (!monitor) return std::nullopt;
    // Guard as monitor_logical_rect: a factor that cannot divide is 1.0.
    double m = usable_scale(monitor->scale);
    double ax = monitor->work_x, ay = monitor->work_y, aw = monitor->work_width, ah = monitor->work_height;
    // 4. The icon again, by the monitor's factor.
    Rect q = to_physical(icon, m);
    // 5.
    bool first = !state.tray_window_placed.exchange(true);
    // 6.
    bool off = true;
    // An unknown position counts as off, so the window is moved. At factor 2.0 the top band is 160
    // pixels: a window still hanging under the tray follows the icon, while one dragged 400 pixels
    // down stays. Only the left edge is tested horizontally.
    if (in.window_position) {
        double x0 = in.window_position->x, y0 = in.window_position->y;
        off = x0 < ax || x0 >= ax + aw || y0 - ay <= 80 * m;
    }
    // 7.
    if (!first && !off) return std::nullopt;
    // An icon at x 2000, 40 wide, and a window of 800 give 2000 + (40 - 800) / 2 = 1620.
    double tx = q.x + (q.width - w) / 2;
    double ty = q.y + q.height + 6 * m;
    auto [x, y] = clamp_to_monitor(tx, ty, w, h, ax, ay, aw, ah);
    return PhysicalPosition{x, y};
}

}  // namespace vyre::window
