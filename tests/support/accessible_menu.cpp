/*
 * Reads a menu's items over AT-SPI from within the calling process. It goes from the desktop to
 * the application with the given pid, then to its first menu bar and the menu of that title, and
 * lists that menu's direct children. A step that finds nothing leads on to the next application,
 * and in the end to an empty list.
 */
#include "support/accessible_menu.h"

#include <atspi/atspi.h>

#include <functional>

namespace vyre::test {
namespace {

// Owns one reference.
struct Ref {
    // May be null, so users test it before going on. Copying is deleted because two owners would
    // release the one reference twice.
    AtspiAccessible* a;
    explicit Ref(AtspiAccessible* a) : a(a) {}
    ~Ref() {
        if (a) g_object_unref(a);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
};

std::string name_of(AtspiAccessible* a) {
    gchar* name = atspi_accessible_get_name(a, nullptr);
    std::string out = name ? name : "";
    g_free(name);
    return out;
}

bool has_state(AtspiAccessible* a, AtspiStateType state) {
    AtspiStateSet* set = atspi_accessible_get_state_set(a);
    bool yes = set && atspi_state_set_contains(set, state);
    if (set) g_object_unref(set);
    return yes;
}

// Depth first: a new reference to the first match, or null.
AtspiAccessible* find(AtspiAccessible* a, const std::function<bool(AtspiAccessible*)>& match, int depth = 0) {
    // The extra reference lets the match outlive the Ref that holds it in the caller's loop;
    // whoever receives it must release it.
    if (match(a)) return static_cast<AtspiAccessible*>(g_object_ref(a));
    // Checked after the match, so an element at depth 13 is still tested but its children are not
    // visited.
    if (depth > 12) return nullptr;
    int n = atspi_accessible_get_child_count(a, nullptr);
    for (int i = 0; i < n; ++i) {
        Ref child(atspi_accessible_get_child_at_index(a, i, nullptr));
        // The tree belongs to a running program, so a child may be gone between the count and this
        // call.
        if (!child.a) continue;
        if (AtspiAccessible* found = find(child.a, match, depth + 1)) return found;
    }
    return nullptr;
}

}  // namespace

std::vector<AccessibleItem> accessible_menu_items(pid_t pid, const std::string& title) {
    // Initialised once per process; later calls reuse the result, a failure included.
    static const bool ready = atspi_init() >= 0;
    std::vector<AccessibleItem> items;
    if (!ready) return items;
    Ref desktop(atspi_get_desktop(0));
    if (!desktop.a) return items;
    int apps = atspi_accessible_get_child_count(desktop.a, nullptr);
    for (int i = 0; i < apps && items.empty(); ++i) {
        Ref app(atspi_accessible_get_child_at_index(desktop.a, i, nullptr));
        if (!app.a || atspi_accessible_get_process_id(app.a, nullptr) != static_cast<guint>(pid)) continue;
        // Labels change while the test reads them: not from an old cache.
        // (No cache at all would make the library deadlock on its own
        // events.)
        atspi_accessible_clear_cache(app.a);
        Ref bar(find(app.a, [](AtspiAccessible* a) { return atspi_accessible_get_role(a, nullptr) == ATSPI_ROLE_MENU_BAR; }));
        if (!bar.a) continue;
        Ref menu(find(bar.a, [&](AtspiAccessible* a) {
            return atspi_accessible_get_role(a, nullptr) == ATSPI_ROLE_MENU && name_of(a) == title;
        }));
        if (!menu.a) continue;
        int n = atspi_accessible_get_child_count(menu.a, nullptr);
        for (int k = 0; k < n; ++k) {
            Ref item(atspi_accessible_get_child_at_index(menu.a, k, nullptr));
            if (!item.a) continue;
            items.push_back({name_of(item.a), has_state(item.a, ATSPI_STATE_SENSITIVE), has_state(item.a, ATSPI_STATE_VISIBLE)});
        }
    }
    return items;
}

}  // namespace vyre::test
