// A window without decorations is moved by a drag on the strip along its
// top, as the engine has no drag regions of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/window_manager.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;

// The page reports the strip's measurements, the test works out a point on the strip from them and
// drags there with the real pointer, then compares the window's place on the screen before and
// after.
TEST(DragStrip, ADragOnTheStripMovesAWindowWithoutDecorations) {
    Session session;
    WindowManager wm{session};
    HttpServer site{47801};
    accept_reports(site);
    site.page("/", test_page(R"(<script>
      addEventListener('load', async () => {
        await shown();
        const strip = document.getElementById('vyre-top-dom');
        strip.addEventListener('mousedown', (e) => report('down', {buttons: e.buttons, detail: e.detail}));
        report('strip', {present: !!strip, height: strip && strip.getBoundingClientRect().height,
                         bars: outerHeight - innerHeight});
      });
    </script>)"));
    X11 x;
    // Declared after the session, window manager and server, the program is destroyed before them.
    // The page is registered by now, so its first load finds it.
    Program app(test_program("no_decorations"));
    auto strip = site.wait_for_report("strip", 20s);
    ASSERT_TRUE(strip) << app.standard_error();
    ASSERT_EQ((*strip)["present"], true);
    EXPECT_EQ((*strip)["height"], 20) << "the strip's style";
    std::optional<XWindowInfo> before;
    // The lambda also fills before, so a successful wait leaves the window's id and starting place
    // there for the lines below.
    ASSERT_TRUE(wait_until([&] { return (before = x.only_app_window(app.pid())) && before->viewable; }, 20s));
    // Bars of 30 pixels, for example, put the strip at 30 to 50 and y at 38, inside its 20 pixels.
    const int y = (*strip)["bars"].get<int>() + 8;  // on the strip, below the window's menu bar
    const std::string id = std::to_string(before->id);
    const std::string drag = "xdotool mousemove --window " + id + " 300 " + std::to_string(y) +
                             " mousedown 1 sleep 0.5 mousemove_relative 40 30 sleep 0.2 mousemove_relative 80 50 "
                             "sleep 0.3 mouseup 1";
    // A nonzero status ends the test here, so a failed xdotool isn't mistaken for a window that
    // would not move.
    ASSERT_EQ(std::system(drag.c_str()), 0);
    auto down = site.wait_for_report("down", 5s);
    EXPECT_TRUE(down) << "the strip saw no press";
    // The two relative moves add up to 120 across and 80 down; the limits of 100 and 60 leave 20
    // pixels of slack each way. The place is polled because the window moves in its own time.
    EXPECT_TRUE(wait_until(
        [&] {
            auto now = x.only_app_window(app.pid());
            return now && now->x - before->x >= 100 && now->y - before->y >= 60;
        },
        10s))
        << "the window stayed at " << before->x << "," << before->y << "\n" << app.standard_error();
}

TEST(DragStrip, ADoubleClickOnTheStripEntersFullScreen) {
    Session session;
    WindowManager wm{session};
    HttpServer site{47801};
    accept_reports(site);
    site.page("/", test_page(R"(<script>
      addEventListener('load', async () => {
        await shown();
        report('strip', {bars: outerHeight - innerHeight});
      });
    </script>)"));
    X11 x;
    Program app(test_program("no_decorations"));
    auto strip = site.wait_for_report("strip", 20s);
    ASSERT_TRUE(strip) << app.standard_error();
    std::optional<XWindowInfo> window;
    ASSERT_TRUE(wait_until([&] { return (window = x.only_app_window(app.pid())) && window->viewable; }, 20s));
    // Two presses 80 ms apart at one point, 8 pixels below the bars, count as a double click.
    const std::string click = "xdotool mousemove --window " + std::to_string(window->id) + " 300 " +
                              std::to_string((*strip)["bars"].get<int>() + 8) + " click --repeat 2 --delay 80 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    EXPECT_TRUE(wait_until([&] { return x.is_fullscreen(window->id); }, 10s)) << app.standard_error();
}

}  // namespace
}  // namespace vyre::test
