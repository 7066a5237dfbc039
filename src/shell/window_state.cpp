/*
 * Remembers each window's place, size and whether it was maximised, visible, decorated or full
 * screen, in one JSON file in the data directory, keyed by window label. WindowStatePlugin reads
 * the file once, when first needed, into states_. It puts a window's record back when the window
 * is created, refreshes it in memory on a close request, and writes the whole map in save, which
 * also runs at exit. The filter leaves windows out of all this, and the flags choose which parts
 * are restored or updated.
 */
#include <nlohmann/json.hpp>

#include "base/log.h"
#include "shell/files.h"
#include "shell/monitors.h"
#include "shell/native.h"
#include "shell/plugins.h"

namespace vyre::shell {
namespace {

using nlohmann::json;
constexpr const char* kFileName = "window-state.json";

// Copies a value to `out` only if it has the right kind and range; otherwise `out` keeps what it
// held, so the caller's default survives. Numbers must be JSON integers from -1000000 to 1000000:
// 800 passes, 800.0 and 1000001 do not.
template <typename T>
bool take(const json& obj, const char* key, T& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return false;
    } else {
        // Compared as their own kind: JSON's comparison of an unsigned
        // number past INT64_MAX with a signed one wraps it.
        constexpr std::int64_t kLimit = 1000000;
        if (it->is_number_unsigned()) {
            if (it->get<std::uint64_t>() > static_cast<std::uint64_t>(kLimit)) return false;
        } else if (!it->is_number_integer() || it->get<std::int64_t>() < -kLimit ||
                   it->get<std::int64_t>() > kLimit) {
            return false;
        }
    }
    out = it->get<T>();
    return true;
}

}  // namespace

// Malformed text gives an empty map: parse is told not to throw, and its result is then no object.
// An entry that is no object is skipped, and the others still load.
WindowStates parse_window_states(std::string_view text) {
    WindowStates states;
    json doc = json::parse(text, nullptr, false);
    if (!doc.is_object()) return states;
    for (auto& [label, value] : doc.items()) {
        if (!value.is_object()) continue;
        WindowStateRecord r;
        // Size counts only as a pair: width 800 with height 0, or with none, leaves has_size
        // false, and window_created then ignores the width.
        r.has_size = take(value, "width", r.width) && take(value, "height", r.height) && r.width > 0 &&
                     r.height > 0;
        r.has_position = take(value, "x", r.x) && take(value, "y", r.y);
        take(value, "maximized", r.maximized);
        take(value, "visible", r.visible);
        take(value, "decorated", r.decorated);
        take(value, "fullscreen", r.fullscreen);
        states[label] = r;
    }
    return states;
}

std::string serialize_window_states(const WindowStates& states) {
    json doc = json::object();
    for (const auto& [label, r] : states) {
        json entry = {{"maximized", r.maximized},
                      {"visible", r.visible},
                      {"decorated", r.decorated},
                      {"fullscreen", r.fullscreen}};
        if (r.has_size) entry.update({{"width", r.width}, {"height", r.height}});
        if (r.has_position) entry.update({{"x", r.x}, {"y", r.y}});
        doc[label] = entry;
    }
    return doc.dump(2);
}

// Parts whose flag is off keep their saved value. With kSize alone, a record of 800 by 600 at
// 10,20 merged with 1024 by 768 at 0,0 becomes 1024 by 768 at 10,20.
void merge_window_state(WindowStateRecord& saved, const WindowStateRecord& now, std::uint32_t flags) {
    using namespace state_flags;
    if (flags & kSize) {
        saved.width = now.width;
        saved.height = now.height;
        saved.has_size = now.has_size;
    }
    if (flags & kPosition) {
        saved.x = now.x;
        saved.y = now.y;
        saved.has_position = now.has_position;
    }
    if (flags & kMaximized) saved.maximized = now.maximized;
    if (flags & kVisible) saved.visible = now.visible;
    if (flags & kDecorations) saved.decorated = now.decorated;
    if (flags & kFullscreen) saved.fullscreen = now.fullscreen;
}

WindowStatePlugin::WindowStatePlugin(std::uint32_t flags, Filter filter)
    : flags_(flags), filter_(std::move(filter)) {}

void WindowStatePlugin::load(App& app) {
    if (loaded_) return;
    // Set before the read, so a failed read is logged once and not tried again.
    loaded_ = true;
    auto text = read_text_file(app.data_dir() / kFileName, kStateFileLimit);
    if (!text) {
        log("Could not read the window state: " + text.error());
        return;
    }
    if (*text) states_ = parse_window_states(**text);
    // A window that cannot come back takes no room in the file.
    if (filter_) std::erase_if(states_, [&](const auto& entry) { return !filter_(entry.first); });
}

WindowStateRecord WindowStatePlugin::capture(Window& window) const {
    WindowStateRecord r;
    // The normal geometry, not the current one: a maximised window is recorded with the size it
    // returns to, next to its maximized flag.
    Geometry g = window.normal_geometry();
    r.x = g.x;
    r.y = g.y;
    r.width = g.width;
    r.height = g.height;
    r.has_size = g.width > 0 && g.height > 0;
    r.has_position = true;
    r.maximized = window.is_maximized();
    r.visible = window.is_visible();
    r.decorated = window.is_decorated();
    r.fullscreen = window.is_fullscreen();
    return r;
}

// Maximising and full screen come after the geometry, so the window has its normal size to fall
// back to, and showing comes last, so it appears with its state already applied. A record with
// visible false does not hide a window.
void WindowStatePlugin::window_created(Window& window) {
    using namespace state_flags;
    if (filter_ && !filter_(window.label())) return;
    load(window.app());
    auto it = states_.find(window.label());
    if (it == states_.end()) return;
    const WindowStateRecord& r = it->second;
    if ((flags_ & kDecorations)) window.set_decorated(r.decorated);
    if ((flags_ & (kSize | kPosition)) && (r.has_size || r.has_position)) {
        Geometry g = window.normal_geometry();
        if ((flags_ & kSize) && r.has_size) {
            g.width = r.width;
            g.height = r.height;
        }
        if ((flags_ & kPosition) && r.has_position) {
            g.x = r.x;
            g.y = r.y;
            // The saved place may lie on a monitor that has since been unplugged or rearranged.
            g = keep_on_monitors(g, monitors());
            window.set_geometry(g);
        } else {
            gtk_window_resize(native_window(window), g.width, g.height);
        }
    }
    if ((flags_ & kMaximized) && r.maximized) window.set_maximized(true);
    if ((flags_ & kFullscreen) && r.fullscreen) window.set_fullscreen(true);
    if ((flags_ & kVisible) && r.visible) window.show();
}

void WindowStatePlugin::window_event(Window& window, const WindowEvent& event) {
    if (event.kind != WindowEvent::Kind::CloseRequested) return;
    if (filter_ && !filter_(window.label())) return;
    load(window.app());
    // Only memory changes here; save writes the file. The record is taken now because a closed
    // window may no longer be among app.windows() by then.
    merge_window_state(states_[window.label()], capture(window), flags_);
}

Result<void> WindowStatePlugin::save(App& app, std::uint32_t flags) {
    // Loaded first, so records of windows not open in this run are written back instead of being
    // lost.
    load(app);
    for (Window* w : app.windows())
        if (!filter_ || filter_(w->label())) merge_window_state(states_[w->label()], capture(*w), flags);
    if (auto r = ensure_private_dir(app.data_dir()); !r) return r;
    return write_file_atomic(app.data_dir() / kFileName, serialize_window_states(states_));
}

void WindowStatePlugin::exiting(App& app) {
    if (auto r = save(app, flags_); !r) log("Could not save the window state: " + r.error());
}

}  // namespace vyre::shell
