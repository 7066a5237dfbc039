// What a screen reader gets of a program's window (AT-SPI), as a process of
// its own, so that each read starts from what is shown now and nothing the
// library keeps of windows gone outlives it:
//   text PID TITLE          each element's name and text in the window, one a line
//   boxes PID TITLE LABEL   "x y width height" on the screen of each element
//                           whose name or text is LABEL, in document order
//   menu PID TITLE          "sensitive visible label" (0 or 1 each) of each item
//                           of the menu TITLE in the program's first menu bar
// Exits 1 when the program has no window titled TITLE (no such menu).
#include <atspi/atspi.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Owned GObject references, released on every path.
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

// Depth first; web pages sit in another process, which AT-SPI joins in as
// children of the web view.
void walk(AtspiAccessible* a, const std::function<void(AtspiAccessible*)>& visit, int depth = 0) {
    if (depth > 64) return;
    visit(a);
    const int n = atspi_accessible_get_child_count(a, nullptr);
    for (int i = 0; i < n; ++i) {
        Ref child(atspi_accessible_get_child_at_index(a, i, nullptr));
        if (child.a) walk(child.a, visit, depth + 1);
    }
}

AtspiAccessible* window_of(guint pid, const std::string& title) {
    Ref desktop(atspi_get_desktop(0));
    const int apps = atspi_accessible_get_child_count(desktop.a, nullptr);
    for (int i = 0; i < apps; ++i) {
        Ref app(atspi_accessible_get_child_at_index(desktop.a, i, nullptr));
        if (!app.a || atspi_accessible_get_process_id(app.a, nullptr) != pid) continue;
        const int windows = atspi_accessible_get_child_count(app.a, nullptr);
        for (int w = 0; w < windows; ++w) {
            AtspiAccessible* window = atspi_accessible_get_child_at_index(app.a, w, nullptr);
            if (window && name_of(window) == title) return window;
            if (window) g_object_unref(window);
        }
    }
    return nullptr;
}

bool has_state(AtspiAccessible* a, AtspiStateType state) {
    AtspiStateSet* set = atspi_accessible_get_state_set(a);
    const bool yes = set && atspi_state_set_contains(set, state);
    if (set) g_object_unref(set);
    return yes;
}

// A new reference to the menu `title` of the program's first menu bar.
AtspiAccessible* menu_of(guint pid, const std::string& title) {
    Ref desktop(atspi_get_desktop(0));
    const int apps = atspi_accessible_get_child_count(desktop.a, nullptr);
    AtspiAccessible* found = nullptr;
    for (int i = 0; i < apps && !found; ++i) {
        Ref app(atspi_accessible_get_child_at_index(desktop.a, i, nullptr));
        if (!app.a || atspi_accessible_get_process_id(app.a, nullptr) != pid) continue;
        bool in_bar = false;
        walk(app.a, [&](AtspiAccessible* a) {
            if (found) return;
            const AtspiRole role = atspi_accessible_get_role(a, nullptr);
            if (role == ATSPI_ROLE_MENU_BAR) in_bar = true;
            if (in_bar && role == ATSPI_ROLE_MENU && name_of(a) == title)
                found = static_cast<AtspiAccessible*>(g_object_ref(a));
        });
    }
    return found;
}

int print_menu(guint pid, const std::string& title) {
    Ref menu(menu_of(pid, title));
    if (!menu.a) return 1;
    const int n = atspi_accessible_get_child_count(menu.a, nullptr);
    for (int k = 0; k < n; ++k) {
        Ref item(atspi_accessible_get_child_at_index(menu.a, k, nullptr));
        if (!item.a) continue;
        std::printf("%d %d %s\n", has_state(item.a, ATSPI_STATE_SENSITIVE) ? 1 : 0,
                    has_state(item.a, ATSPI_STATE_VISIBLE) ? 1 : 0, name_of(item.a).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "text" && argc == 4) || (mode == "boxes" && argc == 5) || (mode == "menu" && argc == 4))) return 2;
    atspi_init();
    if (mode == "menu") return print_menu(static_cast<guint>(std::strtoul(argv[2], nullptr, 10)), argv[3]);
    Ref window(window_of(static_cast<guint>(std::strtoul(argv[2], nullptr, 10)), argv[3]));
    if (!window.a) return 1;
    walk(window.a, [&](AtspiAccessible* a) {
        const std::string name = name_of(a), text = text_of(a);
        if (mode == "text") {
            for (const std::string& s : {name, text})
                if (!s.empty()) std::printf("%s\n", s.c_str());
            return;
        }
        if (name != argv[4] && text != argv[4]) return;
        AtspiComponent* component = atspi_accessible_get_component_iface(a);
        if (!component) return;
        AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
        g_object_unref(component);
        if (r && r->width > 0 && r->height > 0) std::printf("%d %d %d %d\n", r->x, r->y, r->width, r->height);
        g_free(r);
    });
    return 0;
}
