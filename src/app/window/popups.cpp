/*
 * Decides whether a window requested by a page may appear, then sizes, places and shows it. A
 * refused request destroys the window before it is shown; an accepted one is resized first,
 * because its position is computed from the final size. Closing from the page hides the window at
 * once and destroys it later, by label.
 */
#include "app/window/popups.h"

#include "app/window/app_state.h"
#include "app/window/placement.h"
#include "app/window/visibility.h"
#include "base/url.h"
#include "shell/main_thread.h"
#include "shell/monitors.h"

namespace vyre::window {

using namespace std::chrono_literals;

bool popup_allowed(bool new_window, std::string_view url, const shell::PopupFeatures& features) {
    if (new_window) return true;
    // One dimension alone is not enough here, although show_requested_popup accepts a single one
    // once the popup is allowed.
    if (features.width && features.height) return true;
    auto parsed = Url::parse(url);
    return parsed && parsed->scheme() == "about" && parsed->path() == "blank";
}

std::optional<std::pair<int, int>> popup_position(const shell::Geometry& popup, bool placed_by_page,
                                                  const shell::Geometry& opener,
                                                  const std::vector<shell::Geometry>& work_areas,
                                                  const std::optional<shell::Geometry>& reference_area) {
    // The popup must fit in one work area as a whole; one that straddles two monitors is centred
    // like an unplaced one.
    if (placed_by_page)
        for (const auto& a : work_areas)
            if (popup.x >= a.x && popup.y >= a.y && popup.x + popup.width <= a.x + a.width &&
                popup.y + popup.height <= a.y + a.height)
                return std::nullopt;
    if (!reference_area) return std::nullopt;
    // An opener at x 100, 1200 wide, and a popup of 400 give 500. A popup larger than its opener
    // gets a negative offset, which the clamp then limits.
    double x = opener.x + (opener.width - popup.width) * 0.5;
    double y = opener.y + (opener.height - popup.height) * 0.5;
    const shell::Geometry& a = *reference_area;
    return clamp_to_monitor(x, y, popup.width, popup.height, a.x, a.y, a.width, a.height);
}

bool show_requested_popup(shell::Window& popup, const std::string& opener, const std::string& url,
                          const shell::PopupFeatures& features) {
    shell::App& app = popup.app();
    const config::WindowConfig* first = first_window_config(app);
    // After a false return the popup has been destroyed, so the caller must not use it again.
    if (!first || !popup_allowed(first->new_window, url, features)) {
        popup.destroy();
        return false;
    }
    // The page asks for its own size; the window adds its bars.
    shell::Geometry g = popup.current_geometry();
    int bars = popup.bars_height();
    // A dimension the page left out keeps its current value, without the bars in the case of the
    // height. g is updated by hand to the outer size the placement needs: a height of 600 with
    // bars of 40 makes 640.
    if (features.width || features.height) {
        int width = features.width.value_or(g.width), height = features.height.value_or(g.height - bars);
        popup.resize_inner(width, height);
        g.width = width;
        g.height = height + bars;
    }
    bool placed = features.x || features.y;
    if (placed) {
        g.x = features.x.value_or(g.x);
        g.y = features.y.value_or(g.y);
        popup.move(g.x, g.y);
    }

    // If the opener is already gone, the popup is shown where it stands.
    if (shell::Window* from = app.window(opener)) {
        std::vector<shell::Geometry> areas;
        for (const auto& m : shell::monitors()) areas.push_back(m.work_area);
        auto reference = shell::monitor_of(*from);
        if (!reference) reference = shell::primary_monitor();
        std::optional<shell::Geometry> area;
        if (reference) area = reference->work_area;
        if (auto at = popup_position(g, placed, from->current_geometry(), areas, area))
            popup.move(at->first, at->second);
    }
    popup.show();
    // A new label: a full-screen app takes its popups to full screen too.
    apply_initial_fullscreen(popup);
    popup.focus();
    return true;
}

void close_popup_from_page(shell::Window& popup) {
    popup.hide();
    shell::App& app = popup.app();
    // The label is captured rather than the window, which may be destroyed by other means within
    // the second; the lookup then finds nothing.
    shell::run_after(1s, [&app, label = popup.label()] {
        if (shell::Window* w = app.window(label)) w->destroy();
    });
}

}  // namespace vyre::window
