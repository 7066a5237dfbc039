// The window placements next to the tray icon, as plain data.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "app/window/placement.h"

namespace vyre::window {

// GoogleTest finds these printers by argument-dependent lookup, which does not see into an unnamed
// namespace, so they stand before it opens. A failed comparison then shows the coordinates and
// whether they are points or pixels, also when the position sits in an optional.
void PrintTo(const LogicalPosition& p, std::ostream* os) { *os << "logical (" << p.x << ", " << p.y << ")"; }
void PrintTo(const PhysicalPosition& p, std::ostream* os) { *os << "physical (" << p.x << ", " << p.y << ")"; }

namespace {

// NaN compares unequal to everything, itself included, so it serves as input in the tables below
// and not as an expected value.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A 1x monitor at the origin: logical = physical, a 25-point menu bar.
const MonitorRecord A{0, 0, 1920, 1080, 0, 25, 1920, 1055, 1.0};
// A 2x monitor right of it: logical frame (1920, 0, 2560, 1440), work area
// (1920, 50, 2560, 1390).
const MonitorRecord B{3840, 0, 5120, 2880, 3840, 100, 5120, 2780, 2.0};

// Each axis is worked out on its own. The far edge is held in first and the near edge wins after
// that: 1800 + 400 passes 1920, so x becomes 1920 - 400 = 1520. For a width of 2500 in an area
// that starts at 100, the far edge would ask for 100 + 1920 - 2500 = -480, and the left edge 100
// is taken instead.
TEST(Placement, ClampToMonitor) {
    struct Case {
        const char* name;
        // The rows fill this by position: the window's x, y, width and height, then the same four
        // for the area.
        double x, y, w, h, ax, ay, aw, ah;
        // The results are whole numbers. A half goes away from zero, so -10.5 gives -11, where
        // floor(v + 0.5) would give -10.
        int ex, ey;
    };
    // The rows with NaN or infinity spoil one axis and expect the other to come out as usual: a
    // NaN height sends y to the area's 25 while x stays 500. The last row needs the limits of int,
    // because converting 1e12 straight to int is undefined behaviour in C++.
    std::vector<Case> cases{
        {"inside stays", 100, 200, 400, 300, 0, 0, 1920, 1080, 100, 200},
        {"left of and above the area", -50, -10, 400, 300, 0, 25, 1920, 1055, 0, 25},
        {"right edge meets the area's", 1800, 10, 400, 300, 0, 0, 1920, 1080, 1520, 10},
        {"bottom edge meets the area's", 10, 1000, 400, 300, 0, 0, 1920, 1080, 10, 780},
        {"wider than the area: left edge", 500, 0, 2500, 300, 100, 0, 1920, 1080, 100, 0},
        {"taller than the area: top edge", 0, 500, 300, 2000, 0, 25, 1920, 1055, 0, 25},
        {"area at negative coordinates", -2000, 0, 400, 300, -1920, 0, 1920, 1080, -1920, 0},
        {"halves away from zero", 10.5, -10.5, 1, 1, -100, -100, 1000, 1000, 11, -11},
        {"below a half", 10.4, -10.4, 1, 1, -100, -100, 1000, 1000, 10, -10},
        {"above a half", 10.6, -10.6, 1, 1, -100, -100, 1000, 1000, 11, -11},
        {"NaN x: area origin", nan, 30, 400, 300, 100, 25, 1920, 1055, 100, 30},
        {"NaN height: area origin", 500, 300, 400, nan, 100, 25, 1920, 1055, 500, 25},
        {"infinite width: area origin", 500, 30, inf, 300, 100, 25, 1920, 1055, 100, 30},
        {"infinite area width: area origin", 500, 30, 400, 300, 100, 25, -inf, 1055, 100, 30},
        {"NaN area origin: 0", 500, 30, 400, 300, nan, 25, 1920, 1055, 0, 30},
        {"beyond int: saturates", 1e12, -1e12, 1, 1, 1e12, -1e12, 10, 10, INT_MAX, INT_MIN},
    };
    for (const Case& c : cases) {
        auto [x, y] = clamp_to_monitor(c.x, c.y, c.w, c.h, c.ax, c.ay, c.aw, c.ah);
        EXPECT_EQ(x, c.ex) << c.name;
        EXPECT_EQ(y, c.ey) << c.name;
    }
}

// Frame and work area are both divided by the monitor's scale. For B that is 3840 / 2 = 1920 for
// the left edge and 100 / 2 = 50 for the top of the work area.
TEST(Placement, MonitorLogicalRect) {
    MonitorLogicalRect b = monitor_logical_rect(B);
    EXPECT_DOUBLE_EQ(b.x, 1920);
    EXPECT_DOUBLE_EQ(b.y, 0);
    EXPECT_DOUBLE_EQ(b.width, 2560);
    EXPECT_DOUBLE_EQ(b.height, 1440);
    EXPECT_DOUBLE_EQ(b.work_x, 1920);
    EXPECT_DOUBLE_EQ(b.work_y, 50);
    EXPECT_DOUBLE_EQ(b.work_width, 2560);
    EXPECT_DOUBLE_EQ(b.work_height, 1390);
    // This stays 1.0 for a scale of 2.0 just as for the unusable scales below, so it does not
    // carry the monitor's factor.
    EXPECT_DOUBLE_EQ(b.unit, 1.0);

    // The guard: a scale that cannot divide is 1.0.
    for (double bad : {0.0, -2.0, nan, inf}) {
        // B with nothing but the scale changed, so the expected values are B's own pixel numbers,
        // undivided. Used as divisors, 0.0 would give an infinite width, -2.0 a negative one and
        // infinity a width of zero.
        MonitorRecord m = B;
        m.scale = bad;
        MonitorLogicalRect r = monitor_logical_rect(m);
        EXPECT_DOUBLE_EQ(r.x, 3840) << bad;
        EXPECT_DOUBLE_EQ(r.width, 5120) << bad;
        EXPECT_DOUBLE_EQ(r.work_y, 100) << bad;
        EXPECT_DOUBLE_EQ(r.work_height, 2780) << bad;
        EXPECT_DOUBLE_EQ(r.unit, 1.0) << bad;
    }
}

// A lookup gives the index of the first monitor that holds the point, with left and top edges
// inside and right and bottom edges outside. B covers x from 1920 up to 4480 in points but from
// 3840 up to 8960 in pixels. The pixel columns from 1920 to 3839 therefore belong to no monitor,
// although the same numbers read as points lie on B.
TEST(Placement, MonitorLookup) {
    std::vector<MonitorRecord> monitors{A, B, A};  // the second A never wins
    struct Case {
        const char* name;
        double x, y;
        // A plain 0 in a row is an optional that holds index 0, the first monitor. No monitor is
        // written as std::nullopt.
        std::optional<std::size_t> logical, physical;
    };
    std::vector<Case> cases{
        {"top left corner inclusive", 0, 0, 0, 0},
        {"just inside the right edge", 1919.9, 0, 0, 0},
        {"A's right edge is B's left (logical)", 1920, 0, 1, std::nullopt},
        {"just inside the bottom edge", 1919, 1079, 0, 0},
        {"A's bottom edge exclusive", 1919, 1080, std::nullopt, std::nullopt},
        {"left of everything", -1, 0, std::nullopt, std::nullopt},
        {"above everything", 0, -0.5, std::nullopt, std::nullopt},
        {"B's physical left edge", 3840, 0, 1, 1},
        {"B's logical right edge exclusive", 4480, 0, std::nullopt, 1},
        {"B's physical bottom right pixel", 8959, 2879, std::nullopt, 1},
        {"B's physical right edge exclusive", 8960, 0, std::nullopt, std::nullopt},
        {"B's logical bottom edge exclusive", 2000, 1440, std::nullopt, std::nullopt},
        {"inside B physically only", 4000, 1440, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        // The same pair of numbers is asked twice, once as points and once as pixels. A mix-up of
        // the two spaces shows on the rows where the answers differ, such as (4480, 0): none in
        // points, B in pixels.
        EXPECT_EQ(monitor_at_logical_point(monitors, c.x, c.y), c.logical) << c.name;
        EXPECT_EQ(monitor_at_physical_point(monitors, c.x, c.y), c.physical) << c.name;
    }
    EXPECT_EQ(monitor_at_logical_point({}, 0, 0), std::nullopt);

    // One area for each monitor, in the order of the list, already divided by that monitor's
    // scale.
    auto areas = logical_work_areas({A, B});
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_DOUBLE_EQ(areas[0].x, 0);
    EXPECT_DOUBLE_EQ(areas[0].y, 25);
    EXPECT_DOUBLE_EQ(areas[0].width, 1920);
    EXPECT_DOUBLE_EQ(areas[0].height, 1055);
    EXPECT_DOUBLE_EQ(areas[1].x, 1920);
    EXPECT_DOUBLE_EQ(areas[1].y, 50);
    EXPECT_DOUBLE_EQ(areas[1].width, 2560);
    EXPECT_DOUBLE_EQ(areas[1].height, 1390);
    EXPECT_TRUE(logical_work_areas({}).empty());
}

// The window's own factor turns its pixels into points: 800 × 1200 at 2.0 is 400 × 600. If that
// factor is missing, zero or NaN, the numbers stay as they are on this 1x monitor.
TEST(Placement, WindowLogicalSize) {
    MonitorLogicalRect r = monitor_logical_rect(A);
    using Size = std::optional<std::pair<double, double>>;
    EXPECT_EQ(window_logical_size(r, PhysicalSize{800, 1200}, 2.0), (Size{{400, 600}}));
    EXPECT_EQ(window_logical_size(r, PhysicalSize{800, 1200}, std::nullopt), (Size{{800, 1200}}));
    EXPECT_EQ(window_logical_size(r, PhysicalSize{800, 1200}, 0.0), (Size{{800, 1200}}));
    EXPECT_EQ(window_logical_size(r, PhysicalSize{800, 1200}, nan), (Size{{800, 1200}}));
    // An unknown size stays unknown even with a good factor. The placement functions below then
    // give no position.
    EXPECT_EQ(window_logical_size(r, std::nullopt, 2.0), Size{});
}

// The main window on B (2x): 800 × 1200 pixels, 400 × 600 points.
PlacementInput window_on_b() {
    // The tables start from this record and change a fresh copy for each row. The pixel position
    // (4000, 200) is (2000, 100) in points, which lies on B.
    PlacementInput in;
    in.window_position = PhysicalPoint{4000, 200};
    in.window_size = PhysicalSize{800, 1200};
    in.window_scale = 2.0;
    in.monitors = std::vector<MonitorRecord>{A, B};
    // The current monitor is kept apart from the list, so a row can take B out of the list and
    // still have it as the current one.
    in.current_monitor = B;
    // The primary monitor differs from the current one on purpose of the tables: the expected
    // position tells which of the two was used.
    in.primary_monitor = A;
    return in;
}

using LP = std::optional<LogicalPosition>;
using PP = std::optional<PhysicalPosition>;
const IconRect::Unit Phys = IconRect::Unit::Physical;
const IconRect::Unit Logi = IconRect::Unit::Logical;

// The icon is brought to points, its centre picks the monitor, and the popover goes centred under
// it with a gap of 6 points, clamped to that monitor's work area. A pointer on a monitor supplies
// the factor for the icon, while the window's size is still divided by the window's own factor:
// 400 points wide in the first row, though the pointer is on a 1x screen.
TEST(Placement, PopoverUnderTray) {
    struct Case {
        const char* name;
        std::function<void(PlacementInput&)> change;
        IconRect icon;
        // No value means that there is nothing to move to.
        LP expected;
    };
    std::vector<Case> cases{
        // Icon on A in physical pixels (= logical on 1x). The pointer on A
        // replaces the window's factor 2 by 1: centre (1012, 12) on A;
        // x = 1012 - 200, y = 24 + 6.
        {"pointer on 1x, window on 2x", [](auto& in) { in.pointer = LogicalPoint{1005, 10}; },
         {1000, 0, 24, 24, Phys}, LogicalPosition{812, 30}},
        // Without the pointer the window's factor 2 halves the icon: centre
        // (506, 6) on A, x = 306, y = 12 + 6 = 18 clamped to the work area's 25.
        {"no pointer: the window's factor", [](auto&) {}, {1000, 0, 24, 24, Phys}, LogicalPosition{306, 25}},
        // As written: a logical icon is multiplied by the window's
        // 2 and divided by the pointer screen's 1: (2000, 0, 48, 48), centre
        // (2024, 24) on B; x = 1824 clamped to B's left edge 1920, y = 54.
        {"logical icon, pointer on 1x, window on 2x", [](auto& in) { in.pointer = LogicalPoint{1005, 10}; },
         {1000, 0, 24, 24, Logi}, LogicalPosition{1920, 54}},
        // A pointer on no monitor changes nothing.
        {"pointer off every monitor", [](auto& in) { in.pointer = LogicalPoint{-50, -50}; },
         {1000, 0, 24, 24, Phys}, LogicalPosition{306, 25}},
        // Icon centre (4510, 10) on a vanished display: the current monitor
        // B; x = 4310 clamped to 4480 - 400, y = 26 clamped to 50.
        {"no monitor holds the icon: current monitor", [](auto& in) { in.monitors = {{A}}; },
         {9000, 0, 40, 40, Phys}, LogicalPosition{4080, 50}},
        {"no monitor list: current monitor", [](auto& in) { in.monitors.reset(); }, {9000, 0, 40, 40, Phys},
         LogicalPosition{4080, 50}},
        {"no current monitor: primary", [](auto& in) {
             // With B gone from both places, the primary A is what remains. The icon is halved to
             // (4500, 0, 20, 20) with its centre at 4510, so x = 4310 is clamped to 1920 - 400 =
             // 1520, and y = 20 + 6 = 26 is already below the work area's top at 25.
             in.monitors = {{A}};
             in.current_monitor.reset();
         },
         {9000, 0, 40, 40, Phys}, LogicalPosition{1520, 26}},
        {"no monitor at all: stop", [](auto& in) {
             // The monitor is sought in the list, then as the current one, then as the primary
             // one. All three have to be empty before the function gives up.
             in.monitors.reset();
             in.current_monitor.reset();
             in.primary_monitor.reset();
         },
         {9000, 0, 40, 40, Phys}, std::nullopt},
        {"window size unknown: stop", [](auto& in) { in.window_size.reset(); }, {1000, 0, 24, 24, Phys},
         std::nullopt},
        // Window scale unknown: 1.0, so 800 × 1200 points; centre (1012, 12)
        // on A, x = 612, y = 30; h 1200 > 1055 collapses to the top, 25.
        {"window scale unknown: 1.0", [](auto& in) { in.window_scale.reset(); }, {1000, 0, 24, 24, Phys},
         LogicalPosition{612, 25}},
        // Only a rectangle without both sizes is "no icon": centre (500, 6),
        // x = 300, y = 12 + 6 clamped to 25.
        {"zero width, some height: still under the icon", [](auto&) {}, {1000, 0, 0, 24, Phys},
         LogicalPosition{300, 25}},
        // No size: the fallback, top right of B: 1920 + 2560 - 400 - 12, 50 + 6.
        {"icon without size: fallback", [](auto&) {}, {1000, 0, 0, 0, Phys}, LogicalPosition{4068, 56}},
        {"icon with negative size: fallback", [](auto&) {}, {1000, 0, -1, -1, Phys}, LogicalPosition{4068, 56}},
    };
    for (const Case& c : cases) {
        PlacementInput in = window_on_b();
        c.change(in);
        // A fresh state has popover_placed down. The rows with a sizeless icon therefore take the
        // first-time path of the fallback and get a position; with the flag up, this window on B
        // would be left alone.
        PlacementState state;
        EXPECT_EQ(place_popover_under_tray(in, c.icon, state), c.expected) << c.name;
        // The flag stays down even when a position was returned. place_window_near_tray differs
        // here, as it raises its own flag.
        EXPECT_FALSE(state.popover_placed.load()) << c.name << ": the caller sets it after the move";
    }
}

// The fallback puts the popover at the top right of the work area, 12 points from the right edge
// and 6 from the top. On A that is 1920 - 400 - 12 = 1508 and 25 + 6 = 31. Once the popover has
// been placed, its centre is looked up among the work areas of the list first, and a hit on one of
// them leaves it where it is.
TEST(Placement, PopoverFallback) {
    struct Case {
        const char* name;
        // This decides what the function needs: the window's position and the monitor list matter
        // when it is true, and a missing one then means no move.
        bool placed_before;
        std::function<void(PlacementInput&)> change;
        LP expected;
    };
    // In the row with the window at (200, 200), the centre is ((200 + 400) / 2, (200 + 600) / 2) =
    // (300, 400), inside A's work area. At x = 20000 it is 10200, past B's right edge at 4480, so
    // a new place is given.
    std::vector<Case> cases{
        {"first time: top right of the current monitor", false, [](auto&) {}, LogicalPosition{4068, 56}},
        {"no current monitor: primary", false, [](auto& in) { in.current_monitor.reset(); },
         LogicalPosition{1508, 31}},
        {"no monitor: stop", false, [](auto& in) {
             // The list still holds A and B, yet there is no result: the target comes from the
             // current or the primary monitor, not from the list.
             in.current_monitor.reset();
             in.primary_monitor.reset();
         },
         std::nullopt},
        {"size unknown: stop", false, [](auto& in) { in.window_size.reset(); }, std::nullopt},
        {"position not needed before a placement", false, [](auto& in) { in.window_position.reset(); },
         LogicalPosition{4068, 56}},
        // Centre ((4000 + 400) / 2, (200 + 600) / 2) = (2200, 400): on B's work area.
        {"placed before, still on screen: left alone", true, [](auto&) {}, std::nullopt},
        {"placed before, on another monitor's work area: left alone", true,
         [](auto& in) { in.window_position = PhysicalPoint{200, 200}; }, std::nullopt},
        {"placed before, off every work area: placed", true,
         [](auto& in) { in.window_position = PhysicalPoint{20000, 200}; }, LogicalPosition{4068, 56}},
        // Centre ((4000 + 400) / 2, (-560 + 600) / 2) = (2200, 20): above B's work area.
        {"placed before, centre above the work area: placed", true,
         [](auto& in) { in.window_position = PhysicalPoint{4000, -560}; }, LogicalPosition{4068, 56}},
        {"placed before, no monitor list: stop", true, [](auto& in) { in.monitors.reset(); }, std::nullopt},
        {"placed before, empty monitor list: stop", true, [](auto& in) { in.monitors->clear(); }, std::nullopt},
        {"placed before, position unknown: stop", true, [](auto& in) { in.window_position.reset(); },
         std::nullopt},
        {"wider than the work area: its left edge", false,
         [](auto& in) {
             // At a factor of 1.0 the window is 8000 points wide on A. The right-hand place would
             // be 1920 - 8000 - 12 = -6092, and the clamp brings it back to the left edge 0. The
             // height fits, so y keeps its 6 points under 25.
             in.window_size = PhysicalSize{8000, 400};
             in.current_monitor = A;
             in.window_scale = 1.0;
         },
         LogicalPosition{0, 31}},
    };
    for (const Case& c : cases) {
        PlacementInput in = window_on_b();
        c.change(in);
        PlacementState state;
        state.popover_placed = c.placed_before;
        EXPECT_EQ(place_popover_fallback(in, state), c.expected) << c.name;
        // The function reads the flag and leaves it as it was, with or without a result.
        EXPECT_EQ(state.popover_placed.load(), c.placed_before) << c.name;
    }
}

// Accessory mode: one 2x monitor, work area 50 pixels down; the window is
// 800 × 1000 pixels.
const MonitorRecord M{0, 0, 2880, 1800, 0, 50, 2880, 1750, 2.0};

// The one monitor is in the list, current and primary at once, so a row can remove some of these
// sources and still expect the same target.
PlacementInput accessory_input() {
    PlacementInput in;
    in.window_position = PhysicalPoint{1000, 600};
    in.window_size = PhysicalSize{800, 1000};
    in.window_scale = 2.0;
    in.monitors = std::vector<MonitorRecord>{M};
    in.current_monitor = M;
    in.primary_monitor = M;
    return in;
}

// Under the icon (2000, 0, 44, 44): x = 2000 + (44 - 800) / 2, y = 44 + 6 × 2.
const IconRect tray_icon{2000, 0, 44, 44, Phys};
// Accessory mode answers in pixels, where the popover functions answer in points. This place needs
// no clamping: 56 is below the work area's top at 50, and 1622 is left of the last x that fits,
// 2880 - 800 = 2080.
const PhysicalPosition under_icon{1622, 56};

// The first show moves the window wherever it stands and raises the flag within the same call.
// Later shows go by the window's position.
TEST(Placement, AccessoryFirstTimeAlways) {
    PlacementState state;
    // The input is not updated after the first call, so the second call still sees the window at
    // (1000, 600), a place that counts as the user's choice.
    PlacementInput in = accessory_input();  // in the middle of the screen
    EXPECT_EQ(place_window_near_tray(in, tray_icon, state), PP{under_icon});
    EXPECT_TRUE(state.tray_window_placed.load());
    // The next show leaves the window where the user put it.
    EXPECT_EQ(place_window_near_tray(in, tray_icon, state), PP{});
    EXPECT_TRUE(state.tray_window_placed.load());
}

// With the flag up, the window's top left corner decides. It is moved when y is at most 50 + 80 ×
// 2 = 210, when x is outside 0 to 2879, or when the position is unknown. There is no limit
// downwards, so y = 5000 leaves it alone.
TEST(Placement, AccessoryLaterShows) {
    struct Case {
        const char* name;
        std::optional<PhysicalPoint> position;
        bool moved;
    };
    std::vector<Case> cases{
        {"middle of the screen", PhysicalPoint{1000, 600}, false},
        {"161 pixels under the work area's top", PhysicalPoint{1000, 211}, false},
        {"exactly 80 × 2 under the top", PhysicalPoint{1000, 210}, true},
        {"dragged to the top", PhysicalPoint{1000, 60}, true},
        {"above the work area", PhysicalPoint{1000, 0}, true},
        {"left of the work area", PhysicalPoint{-1, 600}, true},
        {"left edge of the work area", PhysicalPoint{0, 600}, false},
        {"last pixel column", PhysicalPoint{2879, 600}, false},
        {"right of the work area", PhysicalPoint{2880, 600}, true},
        {"far below the screen is not off", PhysicalPoint{1000, 5000}, false},
        {"position unknown", std::nullopt, true},
    };
    for (const Case& c : cases) {
        PlacementState state;
        // Without this the first-time rule would move the window in each row and hide the check of
        // its position.
        state.tray_window_placed = true;
        PlacementInput in = accessory_input();
        in.window_position = c.position;
        EXPECT_EQ(place_window_near_tray(in, tray_icon, state), c.moved ? PP{under_icon} : PP{}) << c.name;
        EXPECT_TRUE(state.tray_window_placed.load()) << c.name;
    }
}

// The state starts clear, so these rows take the first-time path and test where the window goes.
// For the icon at 2850, x = 2850 + (44 - 800) / 2 = 2472 is clamped to 2880 - 800 = 2080.
TEST(Placement, AccessoryTargets) {
    struct Case {
        const char* name;
        std::function<void(PlacementInput&)> change;
        IconRect icon;
        PP expected;
        // Whether the call got far enough to raise the flag. A call that stops for lack of a size,
        // icon or monitor must leave it down, or the next show would no longer count as the first.
        bool flag_swapped;
    };
    // A 1x monitor for the row where the window's factor and the monitor's disagree.
    const MonitorRecord N{0, 0, 1920, 1080, 0, 25, 1920, 1055, 1.0};
    std::vector<Case> cases{
        {"logical icon, window scale unknown: 2.0", [](auto& in) { in.window_scale.reset(); },
         {1000, 0, 22, 22, Logi}, under_icon, true},
        // The icon's centre by the window's 2 is (2022, 22), off N: the current
        // monitor N, whose factor 1 converts the icon again: (1000, 0, 22, 22);
        // x = 1000 + (22 - 800) / 2 = 611, y = 22 + 6.
        {"icon converted again by the monitor's factor",
         [&](auto& in) {
             in.monitors = {{N}};
             in.current_monitor = N;
         },
         {1000, 0, 22, 22, Logi}, PhysicalPosition{611, 28}, true},
        {"near the right edge: clamped to it", [](auto&) {}, {2850, 0, 44, 44, Phys}, PhysicalPosition{2080, 56},
         true},
        {"no monitor holds the icon: current monitor", [](auto& in) { in.monitors->clear(); }, tray_icon,
         under_icon, true},
        {"no current monitor: primary", [](auto& in) {
             // The primary monitor is left, and it is the same M, so the target does not change.
             in.monitors.reset();
             in.current_monitor.reset();
         },
         tray_icon, under_icon, true},
        {"size unknown: stop before the flag", [](auto& in) { in.window_size.reset(); }, tray_icon, std::nullopt,
         false},
        {"icon without size: stop before the flag", [](auto&) {}, {2000, 0, 0, 0, Phys}, std::nullopt, false},
        {"no monitor: stop before the flag", [](auto& in) {
             in.monitors.reset();
             in.current_monitor.reset();
             in.primary_monitor.reset();
         },
         tray_icon, std::nullopt, false},
    };
    for (const Case& c : cases) {
        PlacementState state;
        PlacementInput in = accessory_input();
        c.change(in);
        EXPECT_EQ(place_window_near_tray(in, c.icon, state), c.expected) << c.name;
        EXPECT_EQ(state.tray_window_placed.load(), c.flag_swapped) << c.name;
    }
}

// The state is one object for the whole process, hence the comparison of addresses. The other
// tests here use a PlacementState of their own; one that raised a flag on the shared object could
// make this test depend on the order of the run.
TEST(Placement, ProcessStateStartsClear) {
    PlacementState& s = process_placement_state();
    EXPECT_EQ(&s, &process_placement_state());
    EXPECT_FALSE(s.popover_placed.load());
    EXPECT_FALSE(s.tray_window_placed.load());
}

}  // namespace
}  // namespace vyre::window
