// Where the main window goes next to the tray icon (status-bar mode): the
// pure computations, plain data in and plain data out. Reading the window
// and the monitors, moving the window and showing it are the caller's.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace vyre::window {

// x clamped to [ax, max(ax + aw - w, ax)] (the upper bound never falls below
// the lower, so a window wider than the area sits at its left edge), y
// likewise; each rounded to the nearest integer, halves away from zero.
// Guard: on an axis where any of the four values is not finite, the result
// is that axis's area origin (0 when the origin itself is not finite); results
// beyond the int range saturate. No input is undefined behaviour.
std::pair<int, int> clamp_to_monitor(double x, double y, double w, double h, double ax, double ay, double aw,
                                     double ah);

// A monitor as the shell gives it, in physical pixels.
struct MonitorRecord {
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
    int work_x = 0, work_y = 0;  // the work area: without panels, menu bar, dock
    unsigned work_width = 0, work_height = 0;
    double scale = 1.0;
    bool operator==(const MonitorRecord&) const = default;
};

// A monitor in logical points: every field is the physical one divided by
// the monitor's scale factor. unit is always 1.0.
struct MonitorLogicalRect {
    double x = 0, y = 0, width = 0, height = 0;
    double work_x = 0, work_y = 0, work_width = 0, work_height = 0;
    double unit = 1.0;
};

struct LogicalArea {
    double x = 0, y = 0, width = 0, height = 0;
};

// Guard: a zero, negative or non-finite scale factor is taken as 1.0, so no
// division by zero and no NaN comes out of a bad monitor record.
MonitorLogicalRect monitor_logical_rect(const MonitorRecord& monitor);

// The index of the first monitor, in list order, whose logical (physical)
// frame holds the point: left and top edges inclusive, right and bottom
// edges exclusive.
std::optional<std::size_t> monitor_at_logical_point(const std::vector<MonitorRecord>& monitors, double x, double y);
std::optional<std::size_t> monitor_at_physical_point(const std::vector<MonitorRecord>& monitors, double x, double y);

// The logical work areas of all monitors, in order.
std::vector<LogicalArea> logical_work_areas(const std::vector<MonitorRecord>& monitors);

struct PhysicalPoint {
    int x = 0, y = 0;
};
struct PhysicalSize {
    unsigned width = 0, height = 0;
};
struct LogicalPoint {
    double x = 0, y = 0;
};

// The window's outer size in physical pixels divided by its scale factor
// (1.0 when unknown or not a positive finite number) times the rectangle's
// unit; none when the size is unknown.
std::optional<std::pair<double, double>> window_logical_size(const MonitorLogicalRect& rect,
                                                             std::optional<PhysicalSize> outer_size,
                                                             std::optional<double> window_scale);

// The tray icon's rectangle as the tray event gives it.
struct IconRect {
    enum class Unit { Physical, Logical };
    double x = 0, y = 0, width = 0, height = 0;
    Unit unit = Unit::Physical;
};

// What the placements read about the main window and the desktop; a
// nullopt is a value that could not be read. The caller stops before any
// placement when there is no main window.
struct PlacementInput {
    std::optional<PhysicalPoint> window_position;  // outer position, physical pixels
    std::optional<PhysicalSize> window_size;       // outer size, physical pixels
    std::optional<double> window_scale;
    std::optional<std::vector<MonitorRecord>> monitors;  // the available monitors
    // The window's current monitor and the primary monitor. Records rather
    // than indices: the algorithm falls back to them when the list of
    // available monitors cannot be had.
    std::optional<MonitorRecord> current_monitor;
    std::optional<MonitorRecord> primary_monitor;
    // The mouse pointer in logical points, when it was read (on the main
    // thread); its monitor's scale factor replaces the window's in the
    // popover placement.
    std::optional<LogicalPoint> pointer;
};

// The process-wide flags of the placements (never reset). The program uses
// process_placement_state(); tests make their own.
struct PlacementState {
    std::atomic<bool> popover_placed{false};      // read acquire, set release
    std::atomic<bool> tray_window_placed{false};  // swapped by every accessory attempt
};
PlacementState& process_placement_state();

// Move targets. Popover placements give logical points, the accessory
// placement physical pixels.
struct LogicalPosition {
    int x = 0, y = 0;
    bool operator==(const LogicalPosition&) const = default;
};
struct PhysicalPosition {
    int x = 0, y = 0;
    bool operator==(const PhysicalPosition&) const = default;
};

// Popover mode, a tray click: centred 6 points under the icon on the
// icon's monitor. An icon without size runs place_popover_fallback. The
// caller moves the window and, when the move succeeds, stores true into
// popover_placed (release).
std::optional<LogicalPosition> place_popover_under_tray(const PlacementInput& in, const IconRect& icon,
                                                        const PlacementState& state);

// Popover mode, no icon rectangle (menu Show, shortcut): the top right corner
// of the work area, 12 points in and 6 down. Nullopt also means "leave it":
// after a successful popover placement a window whose centre lies in some
// work area stays. Same caller duty for popover_placed.
std::optional<LogicalPosition> place_popover_fallback(const PlacementInput& in, const PlacementState& state);

// Accessory mode: centred 6 × scale pixels under the icon, the first time
// always, later only when the window sits off its monitor horizontally or
// within 80 × scale pixels of the work area's top. Swaps tray_window_placed
// to true once it gets that far (after size, icon and monitor are known). A
// failing move is ignored.
std::optional<PhysicalPosition> place_window_near_tray(const PlacementInput& in, const IconRect& icon,
                                                       PlacementState& state);

}  // namespace vyre::window
