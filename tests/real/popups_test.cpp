// Windows that pages open: sized popups over their opener, titled by host,
// closed by their page; refused requests open nothing.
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
using nlohmann::json;

constexpr int kSitePort = 47801;  // tests/configs/site.json and single_window.json

// A Program is a local in each test body, so it ends before these members do. The members
// themselves go in reverse order: the X connection, then the server, then the session.
class Popups : public ::testing::Test {
protected:
    Session session;
    HttpServer site{kSitePort};
    X11 x;

    // Runs before each test body, so reports are accepted before a Program can load a page that
    // sends one.
    void SetUp() override { accept_reports(site); }

    // The long default has to cover the start of the program as well as the page load, since many
    // tests wait here first. The result is optional, so test it before reading a field.
    std::optional<json> report(const std::string& name, std::chrono::milliseconds timeout = 20s) {
        return site.wait_for_report(name, timeout);
    }

    // Keeps just the viewable windows out of all that the process has, so a hidden window that
    // still exists is left out. The list is a snapshot; wait by calling this again inside
    // wait_until.
    std::vector<XWindowInfo> shown(Program& app) {
        std::vector<XWindowInfo> out;
        for (const auto& w : x.app_windows(app.pid()))
            if (w.viewable) out.push_back(w);
        return out;
    }
};

TEST_F(Popups, SizedPopupIsTitledByItsHostAtItsSize) {
    // The open happens inside a click handler because browsers commonly refuse window.open without
    // a user gesture.
    site.page("/", std::string("<!doctype html><html><head><title>Main</title>") + kPageScript + R"(</head><body><script>
      document.addEventListener('click', () => {
        const w = window.open('/popup', 'helper', 'width=420,height=300');
        report('opened', {got: !!w});
      });
    </script></body></html>)");
    // No title of its own, so the window keeps the host's.
    site.page("/popup", std::string("<!doctype html><html><head>") + kPageScript + R"(</head><body><script>
      report('popup', {opener: !!window.opener, width: innerWidth, height: innerHeight});
    </script></body></html>)");

    Program app(test_program("site"));
    // The main window is 900 wide, so x = 450 is its middle. The handler sits on the document, so
    // no particular element has to be hit.
    ASSERT_TRUE(x.click_when_shown(app.pid(), 450, 300)) << "the window never showed";
    auto popup = report("popup");
    ASSERT_TRUE(popup) << app.standard_error();
    EXPECT_EQ((*popup)["opener"], true);
    // innerWidth and innerHeight measure the page's view, so the requested 420 by 300 must reach
    // the page in full and not be reduced by the window's own bars.
    EXPECT_EQ((*popup)["width"], 420);
    EXPECT_EQ((*popup)["height"], 300);
    // The page's script can report before its window is viewable, so the report alone doesn't
    // prove that anything is shown.
    ASSERT_TRUE(wait_until([&] { return shown(app).size() == 2; }, 10s)) << "the popup is not shown";
    std::optional<XWindowInfo> window;
    for (const auto& w : shown(app))
        if (w.width != 900) window = w;  // not the main window
    ASSERT_TRUE(window);
    // The host alone is expected, without port 47801.
    EXPECT_EQ(window->title, "127.0.0.1");
    // The bar adds height only: the window is as wide as the page, 420, but taller than the page's
    // 300.
    EXPECT_EQ(window->width, 420);
    EXPECT_GT(window->height, 300) << "no room for the menu bar";
}

TEST_F(Popups, PageCloseHidesThePopupAtOnceAndDestroysItLater) {
    site.page("/", std::string("<!doctype html><html><head><title>Main</title>") + kPageScript + R"(</head><body><script>
      document.addEventListener('click', () => window.open('/popup', 'helper', 'width=400,height=300'));
    </script></body></html>)");
    // The one-second delay leaves time to see both windows. The page closes only after its report
    // has gone through, so closing can't cut the report off.
    site.page("/popup", std::string("<!doctype html><html><head>") + kPageScript + R"(</head><body><script>
      report('shown', {});
      setTimeout(() => report('closing', {}).then(() => window.close()), 1000);
    </script></body></html>)");

    Program app(test_program("site"));
    ASSERT_TRUE(x.click_when_shown(app.pid(), 450, 300)) << "the window never showed";
    ASSERT_TRUE(report("shown")) << app.standard_error();
    EXPECT_TRUE(wait_until([&] { return shown(app).size() == 2; }, 10s)) << "the popup never showed";
    ASSERT_TRUE(report("closing"));
    EXPECT_TRUE(wait_until([&] { return shown(app).size() == 1; }, 5s)) << "the popup is still shown";
    // Counts hidden windows too, unlike the wait above: first the viewable count drops to 1, then
    // the total does.
    EXPECT_TRUE(wait_until([&] { return x.app_windows(app.pid()).size() == 1; }, 5s)) << "the popup was not destroyed";
    // An assert and not an expect, because the next line indexes the list.
    ASSERT_EQ(shown(app).size(), 1u);
    EXPECT_EQ(shown(app)[0].width, 900) << "the main window is the one left";
    EXPECT_TRUE(app.running());
}

TEST_F(Popups, NewTabLinkOpensAWindowWhenNewWindowsAreOn) {
    // The link is as tall as the view, so the click at 450,300 lands on it.
    site.page("/", std::string("<!doctype html><html><head><title>Main</title>") + kPageScript + R"(</head><body>
      <a href="/other" target="_blank" style="display:block;height:100vh">other</a></body></html>)");
    site.page("/other", std::string("<!doctype html><html><head><title>Other</title>") + kPageScript + R"(</head><body>
      <script>report('other', {opener: !!window.opener});</script></body></html>)");
    Program app(test_program("site"));
    ASSERT_TRUE(x.click_when_shown(app.pid(), 450, 300)) << "the window never showed";
    ASSERT_TRUE(report("other")) << app.standard_error();
    // The report would also arrive if the link had loaded in the main window; the second viewable
    // window tells the two cases apart.
    EXPECT_TRUE(wait_until([&] { return shown(app).size() == 2; }, 10s)) << "no second window";
    EXPECT_EQ(site.count("/"), 1u) << "the main window left its page";
}

TEST_F(Popups, WithoutNewWindowsABlankPageStillOpensAPopup) {
    // window.open returns null when refused, which `!!` turns into false. The blank page has no
    // script to report for itself, so its opener does.
    site.page("/", std::string("<!doctype html><html><head><title>Main</title>") + kPageScript + R"(</head><body><script>
      document.addEventListener('click', () => {
        const r = {};
        r.blank = !!window.open('about:blank', 'b');
        report('tried', r);
      });
    </script></body></html>)");

    Program app(test_program("single_window"));
    ASSERT_TRUE(x.click_when_shown(app.pid(), 450, 300)) << "the window never showed";
    auto tried = report("tried");
    ASSERT_TRUE(tried) << app.standard_error();
    EXPECT_EQ((*tried)["blank"], true);
    EXPECT_TRUE(wait_until([&] { return shown(app).size() == 2; }, 10s));
}

TEST_F(Popups, AFullScreenAppOpensItsPopupsFullScreen) {
    // Declared before the Program, so it is running when the program starts and outlives it.
    WindowManager window_manager(session);  // full screen needs one
    // The popup still asks for 420 by 300, so the test shows that full screen wins over a
    // requested size.
    site.page("/", std::string("<!doctype html><html><head><title>Main</title>") + kPageScript + R"(</head><body><script>
      document.addEventListener('click', () => window.open('/popup', 'helper', 'width=420,height=300'));
    </script></body></html>)");
    site.page("/popup", std::string("<!doctype html><html><head><title>Popup</title>") + kPageScript +
                            "</head><body><script>report('popup', {});</script></body></html>");

    Program app(test_program("fullscreen"));
    std::optional<XWindowInfo> main;
    ASSERT_TRUE(wait_until(
        [&] {
            // Looked up anew on each poll; the last, successful lookup stays in `main`, whose id
            // the rest of the test uses. The null check must come first.
            main = x.only_app_window(app.pid());
            return main && main->viewable && x.is_fullscreen(main->id);
        },
        20s))
        << "the main window never went full screen\n"
        << app.standard_error();
    x.click(main->id, 450, 300);
    ASSERT_TRUE(report("popup")) << app.standard_error();
    std::optional<XWindowInfo> popup;
    ASSERT_TRUE(wait_until(
        [&] {
            // Told apart by id, since width can't separate two full-screen windows.
            for (const auto& w : shown(app))
                if (w.id != main->id) popup = w;
            return popup.has_value();
        },
        10s));
    // A separate wait, as a window can be viewable before it becomes full screen.
    EXPECT_TRUE(wait_until([&] { return x.is_fullscreen(popup->id); }, 10s)) << "the popup is a normal window";
    EXPECT_TRUE(x.is_fullscreen(main->id));
}

}  // namespace
}  // namespace vyre::test
