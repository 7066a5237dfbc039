// The window's own title bar: tinted to the page, remembered for the next
// start, and holding the back and forward buttons.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/site_test.h"
#include "support/window_manager.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kBarY = 10;         // a row inside the header bar, above the menu bar and the page

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TitleBar : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        // The window's buttons at the right end, so that the history
        // buttons start the bar on the left.
        fs::create_directories(session.home() / "config/gtk-3.0");
        std::ofstream(session.home() / "config/gtk-3.0/settings.ini")
            << "[Settings]\ngtk-decoration-layout=:minimize,maximize,close\n";
    }

    json report(const std::string& name, size_t nth = 1) {
        auto found = site.wait_for_report(name, 20s, nth);
        if (!found) ADD_FAILURE() << "no report " << name << " (" << nth << ")";
        return found.value_or(json());
    }

    XWindowInfo shown_window(Program& app) {
        std::optional<XWindowInfo> shown;
        wait_until(
            [&] {
                shown = x.only_app_window(app.pid());
                return shown && shown->viewable;
            },
            20s);
        if (!shown || !shown->viewable) throw std::runtime_error("the window did not show");
        return *shown;
    }

    // The bar's colour once it is `expected`, or what it last was.
    Pixel bar_color_once(const XWindowInfo& w, const Pixel& expected) {
        Pixel seen;
        wait_until(
            [&] {
                seen = x.pixel(w.id, w.width / 2, kBarY).value_or(Pixel{-1, -1, -1});
                return seen == expected;
            },
            10s);
        return seen;
    }
};

TEST_F(TitleBar, PageTopTintsTheBarAndTheNextStartBeginsWithIt) {
    const fs::path saved = session.app_data_dir() / "title-bar-color.txt";
    {
        site.page("/", test_page(R"html(<div style="height: 40px; background: rgb(200, 30, 60)"></div>)html", "Tinted",
                                 "<style>body { margin: 0; background: rgb(250, 250, 250); }</style>"));
        Program app(test_program("title_bar"));
        XWindowInfo w = shown_window(app);
        EXPECT_EQ(bar_color_once(w, {200, 30, 60}), (Pixel{200, 30, 60}));
        EXPECT_TRUE(wait_until([&] { return read_file(saved) == "200,30,60"; }, 10s)) << read_file(saved).value_or("(none)");
        app.terminate();
        app.wait_exit(10s);
    }
    {
        // A page that gives no colour leaves the bar in the remembered one.
        site.page("/", test_page(R"(<script>addEventListener('load', () => report('loaded'))</script>)", "Plain",
                                 "<style>html, body { background: transparent; }</style>"));
        Program app(test_program("title_bar"));
        report("loaded");
        XWindowInfo w = shown_window(app);
        EXPECT_EQ(bar_color_once(w, {200, 30, 60}), (Pixel{200, 30, 60}));
        EXPECT_EQ(read_file(saved), "200,30,60");
    }
}

// A page the back-forward cache brings back runs no script anew: it must
// still give the bar its own colour, and the remembered one.
TEST_F(TitleBar, APageBroughtBackByBackTintsTheBarAgain) {
    const fs::path saved = session.app_data_dir() / "title-bar-color.txt";
    const std::string pages = R"(<script>
      addEventListener('pageshow', (e) => {
        report('page', {path: location.pathname, restored: e.persisted});
        onClick(() => { if (location.pathname === '/') location.href = '/second'; else history.back(); });
      });
    </script>)";
    const std::string top = R"html(<div style="height: 40px; background: rgb(%s)"></div>)html";
    auto page = [&](const char* color, const char* title) {
        std::string body = top;
        body.replace(body.find("%s"), 2, color);
        return test_page(body + pages, title, "<style>body { margin: 0; background: rgb(250, 250, 250); }</style>");
    };
    site.page("/", page("200, 30, 60", "Red"));
    site.page("/second", page("20, 90, 180", "Blue"));
    Program app(test_program("title_bar"));
    EXPECT_EQ(report("page", 1)["path"], "/");
    XWindowInfo w = shown_window(app);
    EXPECT_EQ(bar_color_once(w, {200, 30, 60}), (Pixel{200, 30, 60}));

    x.click(w.id, w.width / 2, w.height / 2);
    EXPECT_EQ(report("page", 2)["path"], "/second");
    EXPECT_EQ(bar_color_once(w, {20, 90, 180}), (Pixel{20, 90, 180}));
    EXPECT_TRUE(wait_until([&] { return read_file(saved) == "20,90,180"; }, 10s)) << read_file(saved).value_or("(none)");

    x.click(w.id, w.width / 2, w.height / 2);
    const json back = report("page", 3);
    EXPECT_EQ(back["path"], "/");
    ASSERT_EQ(back["restored"], true) << "the first page was not kept in the back-forward cache";
    EXPECT_EQ(bar_color_once(w, {200, 30, 60}), (Pixel{200, 30, 60}));
    EXPECT_TRUE(wait_until([&] { return read_file(saved) == "200,30,60"; }, 10s)) << read_file(saved).value_or("(none)");
}

// The labels of the menu bar and the window's buttons are drawn in one ink:
// every pixel of them lies on one side of the tint.
TEST_F(TitleBar, LabelsAndButtonsTakeAnInkThatReadsOnTheTint) {
    struct Case {
        Pixel tint;
        bool light_ink;
    };
    for (const Case c : {Case{{80, 80, 110}, true}, Case{{235, 235, 225}, false}}) {
        SCOPED_TRACE(::testing::Message() << "tint " << c.tint);
        const std::string color =
            std::to_string(c.tint.red) + "," + std::to_string(c.tint.green) + "," + std::to_string(c.tint.blue);
        site.page("/", test_page(R"html(<div style="height: 40px; background: rgb()html" + color + R"html()"></div>)html",
                                 "Inked", "<style>body { margin: 0; background: rgb(250, 250, 250); }</style>"));
        Program app(test_program("title_bar"));
        XWindowInfo w = shown_window(app);
        ASSERT_EQ(bar_color_once(w, c.tint), c.tint);
        auto luminance = [](const Pixel& p) { return 0.2126 * p.red + 0.7152 * p.green + 0.0722 * p.blue; };
        const double tint = luminance(c.tint);
        struct Strip {
            const char* what;
            int x, y, width, height;
        };
        const Strip menu_labels{"menu labels", 8, 52, 380, 22}, buttons{"window buttons", w.width - 130, 12, 120, 30};
        for (const Strip& strip : {menu_labels, buttons}) {
            // Once the page's tint is on, the next frames carry the ink.
            double lightest = 0, darkest = 0;
            wait_until(
                [&] {
                    lightest = darkest = 0;
                    for (const Pixel& p : x.pixels(w.id, strip.x, strip.y, strip.width, strip.height)) {
                        lightest = std::max(lightest, luminance(p) - tint);
                        darkest = std::max(darkest, tint - luminance(p));
                    }
                    return c.light_ink ? lightest > 120 && darkest < 20 : darkest > 120 && lightest < 20;
                },
                5s);
            EXPECT_GT(c.light_ink ? lightest : darkest, 120) << strip.what << ": no ink that stands out";
            EXPECT_LT(c.light_ink ? darkest : lightest, 20) << strip.what << ": ink on the wrong side of the tint";
        }
        app.terminate();
        app.wait_exit(10s);
    }
}

// The buttons' pixels show their state: a disabled one is drawn dimmed.
TEST_F(TitleBar, HistoryButtonsFollowAndStepTheWindowsHistory) {
    const std::string pages = R"(<script>
      // A page come back from the back-forward cache gets no second load.
      addEventListener('pageshow', () => {
        report('page', {path: location.pathname});
        onClick(() => { location.href = '/second'; });
      });
    </script>)";
    site.page("/", test_page(pages, "First"));
    site.page("/second", test_page(pages, "Second"));
    Program app(test_program("title_bar"));
    EXPECT_EQ(report("page", 1)["path"], "/");
    XWindowInfo w = shown_window(app);

    // Back and forward, side by side at the bar's left end.
    struct Spot {
        int x, y;
    };
    const Spot back{28, 27}, forward{62, 27};
    auto look = [&](Spot at) {
        x.hover(w.id, w.width / 2, w.height / 2);  // no button shows the pointer over it
        return x.pixels(w.id, at.x - 10, at.y - 10, 20, 20);
    };
    std::this_thread::sleep_for(500ms);  // the first frame drawn; only the states are compared below
    const auto back_off = look(back), forward_off = look(forward);
    ASSERT_FALSE(back_off.empty());

    x.click(w.id, w.width / 2, w.height / 2);
    EXPECT_EQ(report("page", 2)["path"], "/second");
    EXPECT_TRUE(wait_until([&] { return look(back) != back_off; }, 10s)) << "back did not enable";
    EXPECT_EQ(look(forward), forward_off) << "forward enabled with nothing ahead";
    x.click(w.id, back.x, back.y);
    EXPECT_EQ(report("page", 3)["path"], "/");
    EXPECT_TRUE(wait_until([&] { return look(forward) != forward_off; }, 10s)) << "forward did not enable";
    EXPECT_TRUE(wait_until([&] { return look(back) == back_off; }, 10s)) << "back stayed enabled at the start";

    x.click(w.id, forward.x, forward.y);
    EXPECT_EQ(report("page", 4)["path"], "/second");
    EXPECT_TRUE(wait_until([&] { return look(forward) == forward_off; }, 10s)) << "forward stayed enabled at the end";
    EXPECT_NE(look(back), back_off) << "back disabled with a page behind";
}

// With the title bar hidden the page fills the window, and the bar over it
// is clear but still moves the window and takes the double click.
TEST_F(TitleBar, AHiddenTitleBarLiesOverThePageAndStillMovesTheWindow) {
    WindowManager wm{session};
    site.page("/", test_page(R"(<script>
      addEventListener('load', async () => { await shown(); report('page', {inner: innerHeight, width: innerWidth}); });
    </script>)", "Under", "<style>html, body { margin: 0; background: rgb(10, 120, 200); }</style>"));
    Program app(test_program("hidden_title_bar"));
    const json page = report("page");
    const XWindowInfo before = shown_window(app);
    // The window's frame is as wide at the top as at the sides: no bar above the page.
    const int frame = before.width - page.value("width", 0);
    EXPECT_NEAR(page.value("inner", 0), before.height - frame, 2) << "the page does not run under the bar";
    EXPECT_EQ(bar_color_once(before, {10, 120, 200}), (Pixel{10, 120, 200})) << "the bar hides the page";

    const int bare_x = before.width * 2 / 3;  // right of the title, left of the window's buttons
    const std::string id = std::to_string(before.id);
    const std::string drag = "xdotool mousemove --window " + id + " " + std::to_string(bare_x) + " " +
                             std::to_string(kBarY) +
                             " mousedown 1 sleep 0.3 mousemove_relative 40 30 sleep 0.2 mousemove_relative 80 50 "
                             "sleep 0.3 mouseup 1";
    ASSERT_EQ(std::system(drag.c_str()), 0);
    std::optional<XWindowInfo> moved;
    EXPECT_TRUE(wait_until(
        [&] {
            moved = x.only_app_window(app.pid());
            return moved && moved->x - before.x >= 100 && moved->y - before.y >= 60;
        },
        10s))
        << "the window stayed at " << before.x << "," << before.y;
    EXPECT_FALSE(x.is_maximized(before.id));

    // GTK's default action for a title bar's double click maximises.
    const std::string twice = "xdotool mousemove --window " + id + " " + std::to_string(bare_x) + " " +
                              std::to_string(kBarY) + " click --repeat 2 --delay 80 1";
    ASSERT_EQ(std::system(twice.c_str()), 0);
    EXPECT_TRUE(wait_until([&] { return x.is_maximized(before.id); }, 10s)) << "a double click did not maximise";
}

}  // namespace
}  // namespace vyre::test
