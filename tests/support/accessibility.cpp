#include "support/accessibility.h"

#include <atspi/atspi.h>

#include <functional>

namespace vyre::test {
namespace {

// Borrowed GObject references, released on every path.
struct Ref {
    AtspiAccessible* a;
    explicit Ref(AtspiAccessible* a) : a(a) {}
    ~Ref() {
        if (a) g_object_unref(a);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
};

std::string owned(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

std::string name_of(AtspiAccessible* a) { return owned(atspi_accessible_get_name(a, nullptr)); }

std::string text_of(AtspiAccessible* a) {
    AtspiText* text = atspi_accessible_get_text_iface(a);
    if (!text) return "";
    std::string out = owned(atspi_text_get_text(text, 0, -1, nullptr));
    g_object_unref(text);
    return out;
}

// Depth first until `visit` says stop; web pages sit in another process,
// which AT-SPI joins in as children of the web view.
bool walk(AtspiAccessible* a, const std::function<bool(AtspiAccessible*)>& visit, int depth = 0) {
    if (depth > 64 || !visit(a)) return false;
    const int n = atspi_accessible_get_child_count(a, nullptr);
    for (int i = 0; i < n; ++i) {
        Ref child(atspi_accessible_get_child_at_index(a, i, nullptr));
        if (child.a && !walk(child.a, visit, depth + 1)) return false;
    }
    return true;
}

// The program's top window titled `title`, referenced.
AtspiAccessible* window_of(pid_t pid, const std::string& title) {
    Ref desktop(atspi_get_desktop(0));
    atspi_accessible_clear_cache(desktop.a);
    const int apps = atspi_accessible_get_child_count(desktop.a, nullptr);
    for (int i = 0; i < apps; ++i) {
        Ref app(atspi_accessible_get_child_at_index(desktop.a, i, nullptr));
        if (!app.a || atspi_accessible_get_process_id(app.a, nullptr) != static_cast<guint>(pid)) continue;
        const int windows = atspi_accessible_get_child_count(app.a, nullptr);
        for (int w = 0; w < windows; ++w) {
            AtspiAccessible* window = atspi_accessible_get_child_at_index(app.a, w, nullptr);
            if (window && name_of(window) == title) return window;
            if (window) g_object_unref(window);
        }
    }
    return nullptr;
}

}  // namespace

Accessibility::Accessibility() { atspi_init(); }

std::optional<std::string> Accessibility::window_text(pid_t pid, const std::string& title) {
    Ref window(window_of(pid, title));
    if (!window.a) return std::nullopt;
    std::string out;
    walk(window.a, [&](AtspiAccessible* a) {
        for (const std::string& s : {name_of(a), text_of(a)})
            if (!s.empty()) out += s + "\n";
        return true;
    });
    return out;
}

std::vector<Accessibility::Box> Accessibility::boxes_of(pid_t pid, const std::string& title,
                                                       const std::string& label) {
    std::vector<Box> found;
    Ref window(window_of(pid, title));
    if (!window.a) return found;
    walk(window.a, [&](AtspiAccessible* a) {
        if (name_of(a) != label && text_of(a) != label) return true;
        AtspiComponent* component = atspi_accessible_get_component_iface(a);
        if (!component) return true;
        AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
        g_object_unref(component);
        if (r && r->width > 0 && r->height > 0) found.push_back({r->x, r->y, r->width, r->height});
        g_free(r);
        return true;
    });
    return found;
}

}  // namespace vyre::test
