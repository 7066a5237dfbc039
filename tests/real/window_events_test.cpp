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
    // Takes the session, so it is declared after it; members are destroyed in reverse order, which
    // ends the window manager while the session still exists.
    WindowManager wm{session};
    HttpServer site{kSitePort};
    X11 x;

    void SetUp() override {
        accept_reports(site);
        site.page("/", "<!doctype html><html><head><title>Site</title></head><body>site</body></html>");
    }

    // Hidden and minimised windows drop out of this list but stay in app_windows as long as they
    // exist. The tests compare the two: shown empty with one app window left means hidden, while a
    // falling app_windows count means closed.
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
        // Waits for exactly one window, so a program showing two also runs into the 20 seconds and
        // yields 0. Callers assert on that 0 before using the id.
        if (!wait_until([&] { return shown(app).size() == 1; }, 20s)) return 0;
        return shown(app).front().id;
    }

    // A second launch, which hands itself to the running program and ends.
    void launch_again(const char* config) {
        Program again(test_program(config));
        // Waiting for the exit means the request has left the second process before the caller
        // looks for its effect. The effect itself may come later, so callers still poll for it.
        EXPECT_EQ(again.wait_exit(10s), 0) << again.standard_error();
    }
};

TEST_F(WindowEvents, PopoverHidesWhenAnotherProgramTakesTheFocusAndASecondLaunchBringsItBack) {
    Program app(test_program("popover"));
    unsigned long main = main_window(app);
    ASSERT_NE(main, 0u) << app.standard_error();
    // The popover gets the focus first, so that activating the other window really takes it away.
    x.activate(main);
    unsigned long other = x.open_other_window(0, 0, 200, 150);
    x.activate(other);
    ASSERT_TRUE(wait_until([&] { return shown(app).empty(); }, 5s)) << "still shown after losing the focus";
    EXPECT_TRUE(app.running());
    // app_windows counts hidden windows too: one left here, with none shown, is a window that was
    // hidden and still exists.
    EXPECT_EQ(x.app_windows(app.pid()).size(), 1u) << "hidden, not closed";

    launch_again("popover");
    // Looks for the same id, so a freshly created window in place of the hidden one would not
    // pass.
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
        // Ends this program and waits for it before the next block starts its own, so the two
        // configs do not run side by side.
        app.terminate();
        ASSERT_EQ(app.wait_exit(10s), 0);
    }
    {
        SCOPED_TRACE("multi window: a new window beside the main one");
        Program app(test_program("multi_window"));
        unsigned long main = main_window(app);
        ASSERT_NE(main, 0u) << app.standard_error();
        launch_again("multi_window");
        // Two shown windows are the main one and the new one; in the block above the same second
        // launch has to leave the count at 1.
        EXPECT_TRUE(wait_until([&] { return shown(app).size() == 2; }, 10s)) << "no new window";
        EXPECT_TRUE(shows(app, main));
    }
}

// One line for each recorded state, for failure messages: a mapped full-screen state of 1024 by
// 768 reads "mapped full 1024x768", an unmapped one of 900 by 600 "unmapped 900x600".
std::string told(WindowWatch& watch) {
    std::string out;
    for (const auto& s : watch.seen())
        out += (s.mapped ? "mapped " : "unmapped ") + std::string(s.fullscreen ? "full " : "") +
               std::to_string(s.width) + "x" + std::to_string(s.height) + "\n";
    return out;
}

// Closed, the full-screen main window goes at once, with no windowed frame
// on the way, and a second launch brings it back as it went: full screen.
TEST_F(WindowEvents, ClosingTheFullScreenMainWindowHidesItAsItIsAndItComesBackSo) {
    Program app(test_program("fullscreen_hide_on_close"));
    unsigned long main = main_window(app);
    ASSERT_NE(main, 0u) << app.standard_error();
    ASSERT_TRUE(wait_until([&] { return x.is_fullscreen(main); }, 10s)) << "never in full screen";
    // Created before the close and kept to the end, so its record covers the hiding, the time
    // hidden and the return. Polling could miss a windowed frame that shows only briefly.
    WindowWatch watch(main);
    auto [screen_width, screen_height] = watch.screen_size();
    // The full-screen state says nothing about the size, so the latest record must also match the
    // screen before the window is closed.
    ASSERT_TRUE(wait_until(
        [&] {
            auto& now = watch.seen().back();
            return now.width == screen_width && now.height == screen_height;
        },
        10s))
        << "never the screen's size";

    x.request_close(main);
    ASSERT_TRUE(wait_until([&] { return !shows(app, main); }, 5s)) << "the close button did not hide it";
    EXPECT_TRUE(app.running());
    launch_again("fullscreen_hide_on_close");
    // Mapped alone is not enough: the wait goes on until the latest record has the state and the
    // size together.
    ASSERT_TRUE(wait_until(
        [&] {
            auto& now = watch.seen().back();
            return now.mapped && now.fullscreen && now.width == screen_width && now.height == screen_height;
        },
        10s))
        << "not shown again full screen:\n" << told(watch);

    bool windowed = false, hidden = false;
    for (const auto& s : watch.seen()) {
        // Unmapped records are exempt, as nobody sees them. A mapped one fails on any of the
        // three: on a 1024 by 768 screen, 900 by 600 counts as windowed even with the full-screen
        // state set.
        if (s.mapped && (!s.fullscreen || s.width != screen_width || s.height != screen_height)) windowed = true;
        hidden |= !s.mapped;
    }
    std::string story = told(watch);
    // Without an unmapped record the check below would prove little, as the watch would not have
    // seen the window go and return.
    EXPECT_TRUE(hidden) << story;
    EXPECT_FALSE(windowed) << "a windowed frame showed:\n" << story;
}

TEST_F(WindowEvents, ClosingAFurtherWindowClosesItWhileTheMainOneHides) {
    Program app(test_program("multi_window_hide_on_close"));
    unsigned long main = main_window(app);
    ASSERT_NE(main, 0u) << app.standard_error();
    launch_again("multi_window_hide_on_close");
    ASSERT_TRUE(wait_until([&] { return shown(app).size() == 2; }, 10s)) << "no further window";
    unsigned long further = 0;
    // The further window is whichever shown one is not the main window; nothing here relies on the
    // order of the list.
    for (const auto& w : shown(app))
        if (w.id != main) further = w.id;

    x.request_close(further);
    // Counts app_windows and not shown, since a further window that was merely hidden would leave
    // this at 2.
    EXPECT_TRUE(wait_until([&] { return x.app_windows(app.pid()).size() == 1; }, 5s)) << "not closed";
    EXPECT_TRUE(shows(app, main));

    x.request_close(main);
    EXPECT_TRUE(wait_until([&] { return shown(app).empty(); }, 5s));
    EXPECT_EQ(x.app_windows(app.pid()).size(), 1u) << "the main window was closed, not hidden";
    EXPECT_TRUE(app.running());
}

}  // namespace
}  // namespace vyre::test
