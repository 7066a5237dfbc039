// What closing, losing the focus and a second launch do to the program's
// windows, under a window manager that hands the focus around as a desktop
// does.
#include <gtest/gtest.h>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/window_manager.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;

constexpr int kSitePort = 47801;  // every config of these tests

class WindowEvents : public ::testing::Test {
protected:
    Session session;
    WindowManager wm{session};
    HttpServer site{kSitePort};
    X11 x;

    void SetUp() override {
        accept_reports(site);
        site.page("/", "<!doctype html><html><head><title>Site</title></head><body>site</body></html>");
    }

    std::vector<XWindowInfo> shown(Program& app) {
        std::vector<XWindowInfo> out;
        for (const auto& w : x.app_windows(app.pid()))
            if (w.viewable) out.push_back(w);
        return out;
    }

    bool shows(Program& app, unsigned long id) {
        for (const auto& w : shown(app))
            if (w.id == id) return true;
        return false;
    }

    // The main window, once it shows alone.
    unsigned long main_window(Program& app) {
        if (!wait_until([&] { return shown(app).size() == 1; }, 20s)) return 0;
        return shown(app).front().id;
    }

    // A second launch, which hands itself to the running program and ends.
    void launch_again(const char* config) {
        Program again(test_program(config));
        EXPECT_EQ(again.wait_exit(10s), 0) << again.standard_error();
    }
};

TEST_F(WindowEvents, PopoverHidesWhenAnotherProgramTakesTheFocusAndASecondLaunchBringsItBack) {
    Program app(test_program("popover"));
    unsigned long main = main_window(app);
    ASSERT_NE(main, 0u) << app.standard_error();
    x.activate(main);
    unsigned long other = x.open_other_window(0, 0, 200, 150);
    x.activate(other);
    ASSERT_TRUE(wait_until([&] { return shown(app).empty(); }, 5s)) << "still shown after losing the focus";
    EXPECT_TRUE(app.running());
    EXPECT_EQ(x.app_windows(app.pid()).size(), 1u) << "hidden, not closed";

    launch_again("popover");
    EXPECT_TRUE(wait_until([&] { return shows(app, main); }, 10s)) << "a second launch did not show it";
    // And it goes on hiding on the next focus loss.
    x.activate(main);
    x.activate(other);
    EXPECT_TRUE(wait_until([&] { return shown(app).empty(); }, 5s));
}

TEST_F(WindowEvents, SecondLaunchBringsBackTheMainWindowOrOpensAnother) {
    {
        SCOPED_TRACE("plain: the minimised main window comes back");
        Program app(test_program("site"));
        unsigned long main = main_window(app);
        ASSERT_NE(main, 0u) << app.standard_error();
        x.minimize(main);
        ASSERT_TRUE(wait_until([&] { return shown(app).empty(); }, 5s)) << "not minimised";
        launch_again("site");
        EXPECT_TRUE(wait_until([&] { return shows(app, main); }, 10s));
        EXPECT_EQ(x.app_windows(app.pid()).size(), 1u);
        app.terminate();
        ASSERT_EQ(app.wait_exit(10s), 0);
    }
    {
        SCOPED_TRACE("multi window: a new window beside the main one");
        Program app(test_program("multi_window"));
        unsigned long main = main_window(app);
        ASSERT_NE(main, 0u) << app.standard_error();
        launch_again("multi_window");
        EXPECT_TRUE(wait_until([&] { return shown(app).size() == 2; }, 10s)) << "no new window";
        EXPECT_TRUE(shows(app, main));
    }
}

TEST_F(WindowEvents, ClosingTheFullScreenMainWindowLeavesFullScreenThenHides) {
    Program app(test_program("fullscreen_hide_on_close"));
    unsigned long main = main_window(app);
    ASSERT_NE(main, 0u) << app.standard_error();
    ASSERT_TRUE(wait_until([&] { return x.is_fullscreen(main); }, 10s)) << "never in full screen";

    x.request_close(main);
    bool windowed_while_shown = false;
    ASSERT_TRUE(wait_until(
        [&] {
            bool showing = shows(app, main);
            if (showing && !x.is_fullscreen(main)) windowed_while_shown = true;
            return !showing;
        },
        5s))
        << "the close button did not hide it";
    EXPECT_TRUE(windowed_while_shown) << "hidden before it left full screen";
    EXPECT_TRUE(app.running());

    // Shown again it stays out of full screen: the user left it.
    launch_again("fullscreen_hide_on_close");
    ASSERT_TRUE(wait_until([&] { return shows(app, main); }, 10s)) << "not shown again";
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(x.is_fullscreen(main));
}

TEST_F(WindowEvents, ClosingAFurtherWindowClosesItWhileTheMainOneHides) {
    Program app(test_program("multi_window_hide_on_close"));
    unsigned long main = main_window(app);
    ASSERT_NE(main, 0u) << app.standard_error();
    launch_again("multi_window_hide_on_close");
    ASSERT_TRUE(wait_until([&] { return shown(app).size() == 2; }, 10s)) << "no further window";
    unsigned long further = 0;
    for (const auto& w : shown(app))
        if (w.id != main) further = w.id;

    x.request_close(further);
    EXPECT_TRUE(wait_until([&] { return x.app_windows(app.pid()).size() == 1; }, 5s)) << "not closed";
    EXPECT_TRUE(shows(app, main));

    x.request_close(main);
    EXPECT_TRUE(wait_until([&] { return shown(app).empty(); }, 5s));
    EXPECT_EQ(x.app_windows(app.pid()).size(), 1u) << "the main window was closed, not hidden";
    EXPECT_TRUE(app.running());
}

}  // namespace
}  // namespace vyre::test
