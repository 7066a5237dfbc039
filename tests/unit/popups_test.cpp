// Which page requests become popups, where popups go, and which labels are
// app windows.
#include <gtest/gtest.h>

#include "app/window/popups.h"

namespace vyre::window {
namespace {

using shell::Geometry;
using shell::PopupFeatures;

// A request for a new window is allowed whatever its address, even one that does not parse.
// Otherwise it needs both a width and a height, or the blank page's address in any case.
TEST(Popups, RequestBecomesAPopup) {
    struct Case {
        bool new_window;
        const char* url;
        // The third value is the width and the fourth the height; one without the other is not
        // enough.
        PopupFeatures features;
        bool allowed;
    };
    std::vector<Case> cases{
        {true, "https://example.com/", {}, true},
        {true, "not a url", {}, true},
        {false, "https://example.com/", {}, false},
        {false, "https://example.com/", {std::nullopt, std::nullopt, 500, std::nullopt}, false},  // width only
        {false, "https://example.com/", {std::nullopt, std::nullopt, 500, 400}, true},
        {false, "about:blank", {}, true},
        {false, "ABOUT:blank", {}, true},
        {false, "about:srcdoc", {}, false},
        {false, "", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(popup_allowed(c.new_window, c.url, c.features), c.allowed) << c.new_window << " " << c.url;
}

// A place the page chose is kept if the popup fits wholly inside one work area. Otherwise it is
// centred on the opener and held inside the reference area: x = 100 + (800 - 300) / 2 = 350 and y
// = 100 + (600 - 200) / 2 = 300. For 1500 × 900 the centre gives (-250, -50), held to (0, 30).
TEST(Popups, PlacementKeepsAPlaceThePageAskedForInsideAWorkAreaElseCentresItOnItsOpener) {
    const std::vector<Geometry> areas{{0, 30, 1600, 970}, {1600, 0, 1280, 1024}};
    const Geometry opener{100, 100, 800, 600};
    struct Case {
        const char* name;
        Geometry popup;
        bool placed_by_page;
        std::optional<Geometry> reference;
        // No value leaves the popup where it is, either because its place is good or because there
        // is no reference area to hold it in.
        std::optional<std::pair<int, int>> expected;
    };
    std::vector<Case> cases{
        {"inside the first area", {10, 40, 300, 200}, true, areas[0], std::nullopt},
        {"inside the second area", {1700, 10, 300, 200}, true, areas[0], std::nullopt},
        {"under the panel", {10, 0, 300, 200}, true, areas[0], std::pair{350, 300}},
        {"across both areas", {1500, 100, 300, 200}, true, areas[0], std::pair{350, 300}},
        {"wider than the opener", {-50, -50, 1000, 200}, true, areas[0], std::pair{0, 300}},
        {"centred spot off the area is held in", {-10, 0, 1500, 900}, true, areas[0], std::pair{0, 30}},
        {"no reference monitor", {-10, 0, 300, 200}, true, std::nullopt, std::nullopt},
        // Where the engine or the window manager would put it is no place
        // the page chose.
        {"no place asked", {0, 0, 300, 200}, false, areas[0], std::pair{350, 300}},
        {"no place asked, inside an area", {10, 40, 300, 200}, false, areas[0], std::pair{350, 300}},
        {"no place asked, on the second monitor", {0, 0, 300, 200}, false, areas[1], std::pair{1600, 300}},
        {"no place asked, no reference monitor", {0, 0, 300, 200}, false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(popup_position(c.popup, c.placed_by_page, opener, areas, c.reference), c.expected) << c.name;
}

}  // namespace
}  // namespace vyre::window
