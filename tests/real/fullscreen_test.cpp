// Element full screen is the engine's own: the window follows a page's
// request, and Escape brings both back.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/window_manager.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;

// Two rounds run on one page and one window. Each checks the page's view and the window's state
// separately, since the two change at different moments and either could be left behind.
TEST(ElementFullscreen, TheWindowFollowsThePageAndEscapeLeavesBoth) {
    Session session;
    // Full screen on X11 is a state that a window asks the window manager for, so one has to run
    // before the program does.
    WindowManager wm{session};
    HttpServer site{47801};
    accept_reports(site);
    X11 x;
    // inPlace holds only while the video is still inside the box and right before the paragraph,
    // so it would catch an element that was moved in order to fill the window. The page reports
    // 'entered' after each request and 'left' when no element is in full screen any more.
    site.page("/", test_page(R"(<div id="box"><video id="v" width="200" height="100"></video><p id="after"></p></div>
      <script>
        const state = () => ({element: document.fullscreenElement && document.fullscreenElement.id,
                              enabled: document.fullscreenEnabled, polyfill: !!window.__VYRE_FULLSCREEN_POLYFILL__,
                              inPlace: v.parentNode.id === 'box' && v.nextElementSibling === after});
        document.addEventListener('click', async () => {
          const asked = await outcome(v.requestFullscreen());
          report('entered', {...state(), asked});
        });
        document.addEventListener('fullscreenchange', () => {
          if (!document.fullscreenElement) report('left', state());
        });
      </script>)"));
    Program app(test_program("site"));
    // requestFullscreen is granted only in answer to a user's action, so a real click starts it.
    // This one belongs to the first round.
    ASSERT_TRUE(x.click_when_shown(app.pid(), 100, 100));
    auto window = x.only_app_window(app.pid());
    ASSERT_TRUE(window);
    // Escape, then the window's own Toggle Full Screen (F11), each leave it.
    for (const char* keys : {"Escape", "F11"}) {
        // The round is also the number of the report to wait for: Escape uses the first 'entered'
        // and 'left', F11 the second. Only round 2 clicks here, as round 1 was already started
        // above.
        const size_t round = keys[0] == 'E' ? 1 : 2;
        if (round == 2) x.click(window->id, 100, 100);
        auto entered = site.wait_for_report("entered", 20s, round);
        ASSERT_TRUE(entered) << keys << "\n" << app.standard_error();
        EXPECT_EQ((*entered)["asked"]["ok"], true) << entered->dump();
        EXPECT_EQ((*entered)["element"], "v");
        EXPECT_EQ((*entered)["enabled"], true);
        EXPECT_EQ((*entered)["polyfill"], false) << "the engine's own full screen stays";
        // The page's promise may settle before the window manager has acted, so the window's state
        // is polled.
        EXPECT_TRUE(wait_until([&] { return x.is_fullscreen(window->id); }, 10s)) << "the window did not follow";

        x.type_keys(window->id, keys);
        auto left = site.wait_for_report("left", 20s, round);
        ASSERT_TRUE(left) << keys << "\n" << app.standard_error();
        // fullscreenElement is null once the page has left, and the script's && passes that null
        // on instead of an id.
        EXPECT_EQ((*left)["element"], nullptr) << keys;
        EXPECT_EQ((*left)["inPlace"], true) << keys;
        EXPECT_TRUE(wait_until([&] { return !x.is_fullscreen(window->id); }, 10s)) << keys << ": still full screen";
    }
}

// The element in full screen is all the window shows: the menu bar leaves
// for as long as it lasts, and comes back after.
TEST(ElementFullscreen, TheMenuBarMakesWayForTheElement) {
    Session session;
    WindowManager wm{session};
    HttpServer site{47801};
    accept_reports(site);
    X11 x;
    // The box has a flat colour so that one pixel tells whether it covers the corner. Clicks
    // during full screen are ignored, so no second request is made.
    site.page("/", test_page(R"(<div id="box" style="background: rgb(0, 200, 0); height: 100px"></div>
      <script>
        document.addEventListener('click', async () => {
          if (document.fullscreenElement) return;
          report('entered', await outcome(box.requestFullscreen()));
        });
        document.addEventListener('fullscreenchange', () => {
          if (!document.fullscreenElement) report('left');
        });
      </script>)"));
    Program app(test_program("site"));
    unsigned long id = x.wait_for_shown_app_window(app.pid(), 20s);
    ASSERT_NE(id, 0u) << app.standard_error();
    // Must equal the box's background in the page above.
    const Pixel green{0, 200, 0};
    // The window's top left corner: the menu bar's, else the page's.
    auto corner = [&] { return x.pixel(id, 3, 3); };
    std::optional<Pixel> menu_bar;
    ASSERT_TRUE(wait_until([&] { return (menu_bar = corner()).has_value(); }, 10s));
    // If the corner were green from the start, finding green there later would prove nothing.
    ASSERT_NE(*menu_bar, green);

    // At y = 120 the click lands below the menu bar, on the page.
    ASSERT_TRUE(x.click_when_shown(app.pid(), 100, 120));
    auto entered = site.wait_for_report("entered", 20s);
    ASSERT_TRUE(entered) << app.standard_error();
    ASSERT_EQ((*entered)["ok"], true) << entered->dump();
    std::optional<Pixel> seen;
    // Both conditions must hold at the same moment. The corner is sampled only once the window is
    // in full screen, so if that never happens the message prints the -1 placeholder.
    EXPECT_TRUE(wait_until([&] { return x.is_fullscreen(id) && (seen = corner()) == green; }, 10s))
        << "the corner shows " << (seen ? *seen : Pixel{-1, -1, -1}) << ", not the element";

    x.type_keys(id, "Escape");
    ASSERT_TRUE(site.wait_for_report("left", 20s)) << app.standard_error();
    // The colour is compared with the sample taken at the start, so the bar must be back as it
    // was, not just the green gone.
    EXPECT_TRUE(wait_until([&] { return !x.is_fullscreen(id) && (seen = corner()) == menu_bar; }, 10s))
        << "the corner shows " << (seen ? *seen : Pixel{-1, -1, -1}) << ", not the menu bar";
}

}  // namespace
}  // namespace vyre::test
