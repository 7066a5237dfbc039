// Notifications, the launcher badge and the colour scheme, from real pages,
// against stand-ins for the desktop's notification server and launcher.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

#include "support/desktop_peers.h"
#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr int kSitePort = 47801;  // tests/configs/site.json, multi_window.json

std::string page(const std::string& title, const std::string& body) {
    return test_page(body, title);
}

class Notifications : public ::testing::Test {
protected:
    Session session;
    NotificationServer server;
    HttpServer site{kSitePort};
    X11 x;
    // Built on `site`, so it has to stay declared after it: members are built in this order and
    // torn down in reverse.
    Gates gates{site, {"send", "close", "badge", "clear"}};

    void SetUp() override {
        accept_reports(site);
    }
    void open_gate(const std::string& name) { gates.open(name); }
};

// The click comes before the gate opens, so `onclick` is tried while the notification is still up;
// only then does the page call `close()`.
TEST_F(Notifications, PageNotificationIsShownEscapedAndClickedAndClosed) {
    site.page("/", page("Site", R"(<script>
      addEventListener('load', async () => {
        const n = new Notification('T', {body: '<b>B</b>'});
        n.onclick = () => report('clicked', {focused: document.hasFocus()});
        report('sent', {permission: Notification.permission});
        await gate('close');
        n.close();
      });
    </script>)"));
    Program app(test_program("site"));
    auto shown = server.wait_for_notify(20s);
    ASSERT_TRUE(shown) << app.standard_error();
    EXPECT_EQ(shown->summary, "T");
    EXPECT_EQ(shown->body, "&lt;b&gt;B&lt;/b&gt;") << "a server that reads markup got the page's";
    EXPECT_EQ(shown->icon, "");
    // `default` is the action key a desktop server sends back when the notification itself is
    // clicked; without it the click below has nothing to invoke.
    EXPECT_NE(std::find(shown->actions.begin(), shown->actions.end(), "default"), shown->actions.end());
    ASSERT_TRUE(site.wait_for_report("sent", 5s));
    EXPECT_EQ((*site.wait_for_report("sent", 1s))["permission"], "granted");

    server.invoke(shown->id);
    EXPECT_TRUE(site.wait_for_report("clicked", 10s)) << "the page's onclick did not fire";

    open_gate("close");
    EXPECT_TRUE(server.wait_for_close(10s)) << "close() withdrew nothing";
    EXPECT_EQ(server.closed().front(), shown->id);
}

// The desktop's server comes up after the program (a session that starts
// it late), or is replaced by another (a shell restart): the program learns
// what the server it has now can do.
TEST(NotificationServerChange, ALaterServerGetsItsMarkupEscapedAndItsClicks) {
    for (bool one_before : {false, true}) {
        SCOPED_TRACE(one_before ? "a plain server replaced" : "no server at the start");
        Session session;
        HttpServer site{kSitePort};
        accept_reports(site);
        Gates gates{site, {"send"}};
        site.page("/", page("Site", R"(<script>
          addEventListener('load', async () => {
            report('ready');
            await gate('send');
            const n = new Notification('T', {body: '<b>B</b>'});
            n.onclick = () => report('clicked');
          });
        </script>)"));
        std::optional<NotificationServer> server;
        if (one_before) server.emplace(std::vector<std::string>{"body"});
        Program app(test_program("site"));
        ASSERT_TRUE(site.wait_for_report("ready", 20s)) << app.standard_error();
        if (one_before) {
            // Replacing the server before the program has read the plain one's abilities would
            // turn this pass into a repeat of the other.
            ASSERT_TRUE(server->wait_for_capability_read(10s));
            server.reset();
        }
        server.emplace();
        // The gate stays shut until the new server has been asked, or the notification could be
        // written for what the old one could do.
        ASSERT_TRUE(server->wait_for_capability_read(10s)) << "the program did not ask the new server";
        gates.open("send");
        auto shown = server->wait_for_notify(20s);
        ASSERT_TRUE(shown) << app.standard_error();
        EXPECT_EQ(shown->body, "&lt;b&gt;B&lt;/b&gt;") << "a server that reads markup got the page's";
        EXPECT_NE(std::find(shown->actions.begin(), shown->actions.end(), "default"), shown->actions.end());
        server->invoke(shown->id);
        EXPECT_TRUE(site.wait_for_report("clicked", 10s)) << "the page's onclick did not fire";
    }
}

TEST_F(Notifications, SameMessageFromASecondWindowWithinASecondIsShownOnce) {
    std::string body = page("Site", R"(<script>
      addEventListener('load', async () => {
        report('ready', {});
        await gate('send');
        new Notification('Same', {body: 'twice'});
      });
    </script>)");
    site.page("/", body);
    Program app(test_program("multi_window"));
    ASSERT_TRUE(site.wait_for_report("ready", 20s)) << app.standard_error();
    std::vector<XWindowInfo> first;
    // The predicate fills `first` as it polls, so `first[0]` exists once this holds.
    ASSERT_TRUE(wait_until([&] { return !(first = x.app_windows(app.pid())).empty(); }, 10s));
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + std::to_string(first[0].id) + " key ctrl+n").c_str()), 0);
    // The 2 asks for the second `ready`: both pages must be loaded before the gate opens.
    ASSERT_TRUE(site.wait_for_report("ready", 20s, 2)) << "no second window";
    open_gate("send");
    ASSERT_TRUE(server.wait_for_notify(10s));
    // A copy that must not come can't be waited for, so the test gives it 700 ms to turn up and
    // then counts.
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(server.notified().size(), 1u) << "the second window's copy was shown too";
}

TEST_F(Notifications, BadgeFollowsTheTitleAndThePage) {
    LauncherWatch launcher;
    site.page("/", page("(3) Inbox", R"(<script>
      addEventListener('load', async () => {
        await gate('badge');
        await navigator.setAppBadge(5);
        await gate('clear');
        await navigator.clearAppBadge();
      });
    </script>)"));
    Program app(test_program("site"));
    // Builds a predicate that holds `n` by value; an update with the right number but a hidden
    // count does not match.
    auto count_is = [](long long n) {
        return [n](const LauncherUpdate& u) { return u.count == n && u.count_visible == true; };
    };
    auto titled = launcher.wait_for(count_is(3), 20s);
    ASSERT_TRUE(titled) << app.standard_error();
    EXPECT_EQ(titled->app_uri, "application://com.vyre.c5d2e19.desktop");
    open_gate("badge");
    EXPECT_TRUE(launcher.wait_for(count_is(5), 10s)) << "setAppBadge(5) did not show 5";
    // The title already gave a count of 3, so that number alone proves nothing. Only an update
    // past this mark counts: with 3 and 5 received, `before` is 2 and a later one must be 3 again.
    size_t before = launcher.updates().size();
    open_gate("clear");
    EXPECT_TRUE(wait_until(
        [&] {
            auto all = launcher.updates();
            return all.size() > before && all.back().count == 3;
        },
        10s))
        << "clearing the page's badge did not bring the title's count back";
}

// `Dark` is not a known mode and must have changed nothing after 300 ms; `dark` and `light` are
// then polled for up to 40 steps of 50 ms, two seconds each.
TEST_F(Notifications, PageThatTurnsDarkMakesTheWindowsDark) {
    site.page("/", page("Site", R"(<script>
      addEventListener('load', async () => {
        const dark = () => matchMedia('(prefers-color-scheme: dark)').matches;
        const before = dark();
        await __VYRE_NATIVE__.core.invoke('update_theme_mode', {mode: 'Dark'});
        await pause(300);
        const after_unknown = dark();
        await __VYRE_NATIVE__.core.invoke('update_theme_mode', {mode: 'dark'});
        for (let i = 0; i < 40 && !dark(); ++i) await pause(50);
        const after_dark = dark();
        await __VYRE_NATIVE__.core.invoke('update_theme_mode', {mode: 'light'});
        for (let i = 0; i < 40 && dark(); ++i) await pause(50);
        report('scheme', {before, after_unknown, after_dark, after_light: dark()});
      });
    </script>)"));
    Program app(test_program("site"));
    auto scheme = site.wait_for_report("scheme", 20s);
    ASSERT_TRUE(scheme) << app.standard_error();
    // `before` must be false: the test counts on a light start, since otherwise the step to dark
    // would show no change.
    EXPECT_EQ(*scheme, json({{"before", false}, {"after_unknown", false}, {"after_dark", true}, {"after_light", false}}));
}

}  // namespace
}  // namespace vyre::test
