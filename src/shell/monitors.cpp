/*
 * Copies what GDK reports about monitors and the pointer into plain values, asking afresh at each
 * call and returning nothing when a display, device or window is lacking. The rectangle fitting at
 * the end makes no GDK calls: it works on whatever monitor list the caller passes.
 */
#include "shell/monitors.h"

#include <gdk/gdk.h>

#include <algorithm>

#include "shell/native.h"

namespace vyre::shell {
namespace {

Monitor describe(GdkMonitor* m) {
    Monitor info;
    GdkRectangle r;
    gdk_monitor_get_geometry(m, &r);
    info.bounds = {r.x, r.y, r.width, r.height};
    gdk_monitor_get_workarea(m, &r);
    info.work_area = {r.x, r.y, r.width, r.height};
    info.scale = gdk_monitor_get_scale_factor(m);
    return info;
}

// How much of a window's title strip must show for it to count as reachable.
constexpr int kReachable = 40;

// Intersects the window's top 40 rows with `area`: 40 columns must overlap, but one row is enough.
// With an area starting at x 0, a window 800 wide at x -760 still passes, at -761 it does not.
bool reachable(const Geometry& w, const Geometry& area) {
    int left = std::max(w.x, area.x), right = std::min(w.x + w.width, area.x + area.width);
    int top = std::max(w.y, area.y), bottom = std::min(w.y + kReachable, area.y + area.height);
    return right - left >= kReachable && bottom > top;
}

}  // namespace

std::optional<PointerPosition> pointer_position() {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return std::nullopt;
    PointerPosition at;
    gdk_device_get_position(pointer, nullptr, &at.x, &at.y);
    return at;
}

std::vector<Monitor> monitors() {
    std::vector<Monitor> list;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return list;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
        list.push_back(describe(gdk_display_get_monitor(display, i)));
    return list;
}

std::optional<Monitor> primary_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return std::nullopt;
    GdkMonitor* m = gdk_display_get_primary_monitor(display);
    // GDK may name no primary monitor, as on Wayland.
    if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
    if (!m) return std::nullopt;
    return describe(m);
}

std::optional<Monitor> monitor_of(const Window& window) {
    GdkDisplay* display = gdk_display_get_default();
    // Null until the GTK window is realized.
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(native_window(window)));
    if (!display || !native) return std::nullopt;
    GdkMonitor* m = gdk_display_get_monitor_at_window(display, native);
    if (!m) return std::nullopt;
    return describe(m);
}

Geometry keep_on_monitors(Geometry w, const std::vector<Monitor>& list) {
    if (list.empty()) return w;
    for (const auto& m : list)
        if (reachable(w, m.work_area)) return w;
    const Geometry& area = list.front().work_area;
    // Shrinking comes first, as std::clamp needs its upper bound no lower than its lower one. On
    // an area 1920 wide from 0, a window 800 wide at x 3000 lands at 1120.
    w.width = std::min(w.width, area.width);
    w.height = std::min(w.height, area.height);
    w.x = std::clamp(w.x, area.x, area.x + area.width - w.width);
    w.y = std::clamp(w.y, area.y, area.y + area.height - w.height);
    return w;
}

}  // namespace vyre::shell
