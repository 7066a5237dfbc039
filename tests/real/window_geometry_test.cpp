// Where windows go and how big their pages are, under a window manager that
// frames and places them as a desktop does.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/window_manager.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kSitePort = 47801;  // tests/configs/site.json and hide_on_close.json

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << ", " << p.y << ")"; }

// Where the window's frame starts: what the program places and saves.
Point outer(const XWindowInfo& w) { return {w.x - w.frame_left, w.y - w.frame_top}; }

class WindowGeometry : public ::testing::Test {
protected:
    Session session;
    WindowManager wm{session};
    HttpServer site{kSitePort};
    X11 x;

    void SetUp() override { accept_reports(site); }

    std::vector<XWindowInfo> shown(Program& app) {
        std::vector<XWindowInfo> out;
        for (const auto& w : x.app_windows(app.pid()))
            if (w.viewable) out.push_back(w);
        return out;
    }

    std::optional<XWindowInfo> shown_window(Program& app, unsigned long id) {
        for (const auto& w : shown(app))
            if (w.id == id) return w;
        return std::nullopt;
    }

    // The main window is the program's first; a popup is any other.
    std::optional<XWindowInfo> main_window(Program& app) {
        std::optional<XWindowInfo> first;
        for (const auto& w : x.app_windows(app.pid()))
            if (!first || w.id < first->id) first = w;
        return first;
    }

    std::optional<XWindowInfo> popup_window(Program& app) {
        auto main = main_window(app);
        for (const auto& w : shown(app))
            if (main && w.id != main->id) return w;
        return std::nullopt;
    }

    // The main window starts where it was left: its frame at `at`.
    void leave_main_window_at(Point at) {
        fs::create_directories(session.app_data_dir());
        std::ofstream(session.app_data_dir() / "window-state.json")
            << R"({"vyre": {"x": )" << at.x << R"(, "y": )" << at.y << R"(, "maximized": false,)"
            << R"( "visible": false, "decorated": true, "fullscreen": false}})";
    }
};

// Opens what `open` says on the first click anywhere in the main page.
std::string opener_page(const std::string& open) {
    return std::string("<!doctype html><html><head><title>Main</title>") + kPageScript +
           "</head><body><script>document.addEventListener('click', () => { " + open +
           "; report('opened', {}); });</script></body></html>";
}

TEST_F(WindowGeometry, PopupsOpenOverTheirOpenerUnlessTheyAskForAPlace) {
    site.page("/popup", "<!doctype html><html><head><title>Popup</title></head><body>popup</body></html>");
    const Point main_at{250, 150};
    struct Case {
        const char* name;
        const char* open;
        std::optional<Point> asked;  // none: centred over the main window
        std::optional<std::pair<int, int>> size;
    };
    std::vector<Case> cases{
        {"sized", "window.open('/popup', 'sized', 'width=420,height=300')", std::nullopt, std::pair{420, 300}},
        {"blank", "window.open('about:blank', 'blank')", std::nullopt, std::nullopt},
        {"placed", "window.open('/popup', 'placed', 'width=300,height=200,left=700,top=500')", Point{700, 500},
         std::pair{300, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        leave_main_window_at(main_at);
        site.page("/", opener_page(c.open));
        Program app(test_program("site"));
        ASSERT_TRUE(x.click_when_shown(app.pid(), 450, 300)) << "the window never showed";
        ASSERT_TRUE(site.wait_for_report("opened", 20s, &c - cases.data() + 1)) << app.standard_error();
        ASSERT_TRUE(wait_until([&] { return shown(app).size() == 2; }, 10s)) << "the popup is not shown";
        auto main = main_window(app);
        auto popup = popup_window(app);
        ASSERT_TRUE(main && popup);
        ASSERT_EQ(outer(*main), main_at) << "the main window did not start where it was left";
        if (c.size) {
            // The page's size, and the window taller by the main window's bars.
            EXPECT_EQ(popup->width, c.size->first);
            EXPECT_EQ(popup->height - c.size->second, main->height - 600);
        }
        if (c.asked) {
            EXPECT_EQ(outer(*popup), *c.asked);
        } else {
            // Both frames are alike, so centred windows share their centre.
            EXPECT_NEAR(popup->x + popup->width / 2.0, main->x + main->width / 2.0, 1) << "popup at " << outer(*popup);
            EXPECT_NEAR(popup->y + popup->height / 2.0, main->y + main->height / 2.0, 1) << "popup at " << outer(*popup);
        }
    }
}

TEST_F(WindowGeometry, PagesGetTheSizeAskedForAndWindowsGrowByTheirBars) {
    // A click makes a page tell its size: it comes after every resize the
    // window had before it.
    const std::string tell_size = "document.addEventListener('click', () => "
                                  "report(name, {width: innerWidth, height: innerHeight}));";
    site.page("/popup", std::string("<!doctype html><html><head>") + kPageScript + "</head><body><script>const name = "
                            "'popup'; " + tell_size + " addEventListener('load', () => report('loaded', {}));"
                            "</script></body></html>");
    struct Case {
        const char* name;
        int width, height;
    };
    std::vector<Case> cases{
        {"popup", 420, 300},
        {"narrower than the menu bar", 300, 300},
        {"short", 500, 120},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string open = "window.open('/popup', 'p', 'width=" + std::to_string(c.width) +
                           ",height=" + std::to_string(c.height) + "')";
        site.page("/", std::string("<!doctype html><html><head>") + kPageScript + "</head><body><script>const name = "
                           "'main'; " + tell_size + " document.addEventListener('click', () => " + open +
                           ");</script></body></html>");
        Program app(test_program("site"));
        ASSERT_TRUE(x.click_when_shown(app.pid(), 450, 300)) << "the window never showed";
        auto main_size = site.wait_for_report("main", 20s, i + 1);
        ASSERT_TRUE(main_size) << app.standard_error();
        EXPECT_EQ((*main_size)["width"], 900);
        EXPECT_EQ((*main_size)["height"], 600);
        auto main = main_window(app);
        ASSERT_TRUE(main);
        EXPECT_EQ(main->width, 900);
        EXPECT_GT(main->height, 600) << "no room for the menu bar";

        ASSERT_TRUE(site.wait_for_report("loaded", 20s, i + 1)) << app.standard_error();
        std::optional<XWindowInfo> popup;
        ASSERT_TRUE(wait_until([&] { return (popup = popup_window(app)).has_value(); }, 10s)) << "no popup";
        x.click(popup->id, 10, popup->height - 10);  // on the page, below the bars
        auto popup_size = site.wait_for_report("popup", 20s, i + 1);
        ASSERT_TRUE(popup_size) << app.standard_error();
        EXPECT_EQ((*popup_size)["width"], c.width);
        EXPECT_EQ((*popup_size)["height"], c.height);
        // It keeps its menu bar, cut off where the popup is narrower.
        popup = popup_window(app);
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->width, c.width);
        EXPECT_EQ(popup->height - c.height, main->height - 600) << "not the main window's bars";
    }
}

TEST_F(WindowGeometry, AWindowHiddenByItsCloseButtonKeepsItsPlace) {
    Program app(test_program("hide_on_close"));
    ASSERT_TRUE(wait_until([&] { return shown(app).size() == 1; }, 20s)) << app.standard_error();
    auto main = main_window(app);
    ASSERT_TRUE(main);
    const Point moved{420, 260};
    x.move_resize(main->id, moved.x, moved.y, main->width, main->height);
    ASSERT_TRUE(wait_until(
        [&] {
            auto w = shown_window(app, main->id);
            return w && outer(*w) == moved;
        },
        5s));
    std::this_thread::sleep_for(300ms);  // let GTK see the configure event

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        x.request_close(main->id);
        ASSERT_TRUE(wait_until([&] { return shown(app).empty(); }, 5s)) << "the close button did not hide it";
        ASSERT_TRUE(app.running());
        if (round == 2) break;
        // A second launch shows the hidden window again.
        Program again(test_program("hide_on_close"));
        EXPECT_EQ(again.wait_exit(10s), 0) << again.standard_error();
        ASSERT_TRUE(wait_until([&] { return shown(app).size() == 1; }, 10s)) << "not shown again";
        std::optional<XWindowInfo> back;
        // The window manager frames it first, then moves it where asked.
        wait_until(
            [&] {
                back = shown_window(app, main->id);
                return back && outer(*back) == moved;
            },
            5s);
        ASSERT_TRUE(back);
        EXPECT_EQ(outer(*back), moved);
    }

    // Saved while hidden: the place it had when it was last shown.
    app.terminate();
    ASSERT_EQ(app.wait_exit(10s), 0) << app.standard_error();
    std::ifstream in(session.app_data_dir() / "window-state.json");
    json state = json::parse(in, nullptr, false);
    ASSERT_TRUE(state.contains("vyre")) << state.dump();
    EXPECT_EQ(Point(state["vyre"].value("x", -1), state["vyre"].value("y", -1)), moved) << state.dump();
}

}  // namespace
}  // namespace vyre::test
