// An extension's alarms, notifications and downloads in the program: alarms
// fire in the background, also one a closed popup set; notifications reach
// the desktop's server and its clicks and closes come back; downloads land
// where the site's do and are told complete or interrupted.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/desktop_peers.h"
#include "support/extension_test.h"
#include "support/window_manager.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Runs the timekeeper extension in the "site" test program and checks what its background reports
// back. Each test serves a plan, a JSON object whose keys switch on parts of the background's
// work, then the home page, and starts the program last, so that both are there when asked for.
// Reports carry results out of the program; gates work the other way and hold the background until
// the test has made its checks. The desktop's side, where a test needs it (a window manager, a
// notification server, a user-dirs file), is likewise set up before the program starts.
class ExtensionTimers : public ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        install("timekeeper");
    }

    // The background reads these across origins.
    static Response readable(std::string type, std::string body) {
        Response r{200, std::move(type), std::move(body)};
        // The extension's scheme is another origin than the site, so the usual cross-origin check
        // applies; `*` admits it without naming that origin.
        r.headers["Access-Control-Allow-Origin"] = "*";
        return r;
    }

    // What the fixture's background does this run.
    void plan(json what) {
        // The route keeps its own copy of the plan, so it can answer after this call has returned.
        site.route("/timekeeper/plan", [what](const Request&) { return readable("application/json", what.dump()); });
    }

    // A gate the background waits at until the test opens it.
    std::function<void()> gate(const std::string& name) {
        // Shared by the route and the returned opener, which both outlive this call; atomic so
        // that one thread may answer the route while another opens the gate.
        auto open = std::make_shared<std::atomic<bool>>(false);
        // The route does not block: it answers "shut" at once, and the background has to ask again
        // until it reads "open". Nothing shuts an opened gate.
        site.route("/timekeeper/gate/" + name,
                   [open](const Request&) { return readable("text/plain", *open ? "open" : "shut"); });
        return [open] { *open = true; };
    }

    // Only viewable windows count, so a popup that is hidden but not destroyed counts as closed.
    std::vector<XWindowInfo> shown_titled(Program& app, const std::string& title) {
        std::vector<XWindowInfo> out;
        for (const auto& w : x.top_windows(app.pid()))
            if (w.viewable && w.title == title) out.push_back(w);
        return out;
    }
};

TEST_F(ExtensionTimers, APeriodicAlarmFiresTwiceAndTheScheduleAnswersAsSet) {
    plan({{"alarms", true}});
    site.page("/", test_page("<p>home</p>"));
    Program app(test_program("site"));

    json a = report("alarm-answers", app);
    // The background's own clock in milliseconds; the expected times are reckoned from it, not
    // from the test's clock.
    double now = a.value("now", 0.0);
    ASSERT_EQ(a["later"]["name"], "later") << a.dump();
    // One hour is 3,600,000 ms. The alarm may be set a little after `now` was read, so up to a
    // minute more is let through.
    EXPECT_GE(a["later"]["scheduledTime"].get<double>(), now + 3600000) << a.dump();
    EXPECT_LT(a["later"]["scheduledTime"].get<double>(), now + 3660000) << a.dump();
    EXPECT_FALSE(a["later"].contains("periodInMinutes")) << "a one-off alarm has no period: " << a.dump();
    // Compared whole, so a field too many fails as well. The first firing is an hour away although
    // the period is five minutes: the two are set apart from each other.
    EXPECT_EQ(a["unnamed"], json({{"name", ""}, {"scheduledTime", now + 3600000}, {"periodInMinutes", 5}})) << a.dump();
    // JSON leaves out a property that is undefined but keeps one that is null, so the absent key
    // tells the two apart.
    EXPECT_FALSE(a.contains("missing")) << "an alarm that is not there reads as undefined: " << a.dump();
    EXPECT_EQ(a["names"], json({"", "later"}));
    EXPECT_NE(a["none"].get<std::string>().find("needs when"), std::string::npos) << a.dump();
    EXPECT_NE(a["both"].get<std::string>().find("both"), std::string::npos) << a.dump();
    EXPECT_EQ(a["clearedLater"], true);
    EXPECT_EQ(a["clearedAgain"], false);
    EXPECT_EQ(a["clearedAll"], true);
    EXPECT_EQ(a["left"], json::array());

    // Both ticks report under one name; the count picks the first and then the second.
    json first = report("tick", app, 1), second = report("tick", app, 2);
    EXPECT_EQ(first["ticks"], 1);
    EXPECT_EQ(second["ticks"], 2);
    for (const json* t : {&first, &second}) {
        EXPECT_EQ((*t)["alarm"]["name"], "tick") << t->dump();
        EXPECT_EQ((*t)["early"], false) << "fired before its time: " << t->dump();
        // The period is in minutes: 1/60 of a minute is one second, the 1000 ms expected between
        // the two scheduled times below.
        EXPECT_DOUBLE_EQ((*t)["alarm"]["periodInMinutes"].get<double>(), 1.0 / 60) << t->dump();
    }
    // Compares the times scheduled, not the times of firing, so a slow machine does not fail it: a
    // first tick set for T needs a second set for T + 1000.
    EXPECT_DOUBLE_EQ(second["alarm"]["scheduledTime"].get<double>() - first["alarm"]["scheduledTime"].get<double>(),
                     1000)
        << "the second firing is one period after the first";
    EXPECT_EQ(report("tick-cleared", app), json({{"cleared", true}, {"left", {"after"}}}));
    // Set a second after the clear, past the time of a third tick.
    EXPECT_EQ(report("after", app), json({{"ticks", 2}, {"left", json::array()}})) << "a cleared alarm fired again";
}

TEST_F(ExtensionTimers, AnAlarmThePopupSetFiresInTheBackgroundAfterThePopupClosed) {
    WindowManager wm{session};
    setenv("LANGUAGE", "en", 1);
    // An empty plan switches nothing on in the background, so the alarm has to come from the
    // popup.
    plan(json::object());
    site.page("/", test_page("<p>home</p>"));
    Program app(test_program("site"));
    unsigned long main = x.wait_for_shown_app_window(app.pid(), 20s);
    ASSERT_NE(main, 0u) << app.standard_error();
    // Keys are sent only once the window is shown and the home page was asked for. They count
    // places in the menu bar, so a menu added before Extensions changes the number of Rights.
    ASSERT_TRUE(site.wait_for("/", 20s)) << app.standard_error();
    // The Extensions menu's first item: the popup.
    x.type_keys(main, "F10 Right Right Right Right Right Down Return");
    // Waits for the popup's report first: before the popup opened, the check for no window of its
    // title would pass at once.
    ASSERT_TRUE(site.wait_for_report("popup-set", 20s)) << "the popup did not set its alarm\n" << app.standard_error();
    EXPECT_TRUE(wait_until([&] { return shown_titled(app, "Timekeeper").empty(); }, 10s)) << "the popup stayed";
    // The background tells it only once no popup answers it.
    json fired = report("popup-alarm", app);
    EXPECT_EQ(fired["alarm"]["name"], "from-popup") << fired.dump();
}

TEST_F(ExtensionTimers, ANotificationReachesTheServerUnderTheExtensionsNameAndHearsItsClickAndClose) {
    NotificationServer server;
    auto clear = gate("clear");
    plan({{"notifications", true}});
    site.page("/", test_page("<p>home</p>"));
    Program app(test_program("site"));

    json n = report("notified", app);
    EXPECT_EQ(n["id"], "kettle") << n.dump();
    ASSERT_TRUE(n["made"].is_string()) << n.dump();
    // The second notification's id was made for it. All that is known of it is that it is a
    // non-empty string other than "kettle", so the later checks use `made`.
    std::string made = n["made"];
    EXPECT_FALSE(made.empty());
    EXPECT_NE(made, "kettle");
    EXPECT_EQ(n["all"], json({{"kettle", true}, {made, true}})) << n.dump();
    EXPECT_NE(n["untitled"].get<std::string>().find("title"), std::string::npos) << n.dump();

    auto kettle = server.wait_for_notify(10s, 1), second = server.wait_for_notify(10s, 2);
    ASSERT_TRUE(kettle && second) << app.standard_error();
    EXPECT_EQ(kettle->summary, "Tea");
    // A notification body may carry markup, so the extension's `<ready>` has to arrive escaped to
    // be shown as plain text.
    EXPECT_EQ(kettle->body, "is &lt;ready&gt;") << "a server that reads markup got the extension's";
    EXPECT_EQ(kettle->app_name, "Timekeeper");
    EXPECT_EQ(second->summary, "Second");
    EXPECT_EQ(server.notified().size(), 2u) << "the untitled one reached the server";

    // The server knows the notification by its own id; the click has to come back under the
    // extension's.
    server.invoke(kettle->id);
    EXPECT_EQ(report("clicked", app), json({{"id", "kettle"}}));

    // Opened only now, so that the count and the click were checked while both notifications were
    // up.
    clear();
    EXPECT_EQ(report("cleared", app), json({{"made", true}, {"unknown", false}, {"all", {{"kettle", true}}}}));
    ASSERT_TRUE(server.wait_for_close(10s)) << "clear withdrew nothing";
    EXPECT_EQ(server.closed().front(), second->id);

    // Kettle is still up, since only the other was cleared; closed from the server's side, it
    // counts as closed by the user.
    server.close(kettle->id);
    EXPECT_EQ(report("closed", app), json({{"id", "kettle"}, {"byUser", true}}));
}

TEST_F(ExtensionTimers, ADownloadLandsWhereTheSitesDoWithItsCookieAndIsToldCompleteOrInterrupted) {
    // The page waits for the toast's English text. LC_ALL and LC_MESSAGES outrank LANG, and
    // LANGUAGE picks translations, so they are removed before the program inherits the
    // environment.
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    // A folder name that no default would give, so a file found there shows that the user-dirs
    // file was read.
    std::filesystem::path downloads = session.home() / "Fetched";
    std::filesystem::create_directories(session.home() / "config");
    std::ofstream(session.home() / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
    auto start_download = gate("download");
    plan({{"downloads", true}});
    site.page("/", test_page(R"(<script>
      addEventListener('load', async () => {
        document.cookie = 'tea=green; path=/';
        report('cookie-set');
        const text = 'Download successful, click to show in folder~';
        while (!toasts().includes(text)) await pause(50);
        report('toast', {shown: text});
      });
    </script>)"));
    site.route("/files/tea.txt", [](const Request&) { return Response{200, "text/plain", "leaves"}; });
    Program app(test_program("site"));

    EXPECT_NE(report("download-refused", app)["ftp"].get<std::string>().find("Invalid URL"), std::string::npos);
    // The download is let go only after the page has set its cookie; earlier, its request could
    // leave without `tea=green`.
    report("cookie-set", app);
    start_download();
    int id = report("download-started", app)["id"];

    json done = report("download-complete", app);
    std::string saved = (downloads / "tea.txt").string();
    EXPECT_EQ(done["delta"]["id"], id);
    EXPECT_EQ(done["delta"]["state"], json({{"previous", "in_progress"}, {"current", "complete"}})) << done.dump();
    EXPECT_EQ(done["delta"]["filename"]["current"], saved) << done.dump();
    ASSERT_EQ(done["found"].size(), 1u) << done.dump();
    EXPECT_EQ(done["found"][0]["id"], id);
    EXPECT_EQ(done["found"][0]["state"], "complete");
    EXPECT_EQ(done["found"][0]["filename"], saved);
    // The route's body, "leaves", is six bytes.
    EXPECT_EQ(done["found"][0]["fileSize"], 6);
    // Events are kept in order: the first has to be the creation, still in progress.
    ASSERT_FALSE(done["seen"].empty()) << done.dump();
    EXPECT_EQ(done["seen"][0][0], "created") << done.dump();
    EXPECT_EQ(done["seen"][0][1]["id"], id);
    EXPECT_EQ(done["seen"][0][1]["state"], "in_progress");
    EXPECT_EQ(done["seen"][0][1]["url"], site.url("/files/tea.txt"));
    std::ifstream in(saved);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "leaves");
    auto request = site.wait_for("/files/tea.txt", 1s);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->header("cookie"), "tea=green") << "not the site's cookies";
    EXPECT_TRUE(site.wait_for_report("toast", 20s)) << "the app's window told nothing of it";

    // The second download asks for missing.txt, for which the test sets no route.
    json cut = report("download-interrupted", app);
    EXPECT_EQ(cut["delta"]["state"]["current"], "interrupted") << cut.dump();
    EXPECT_EQ(cut["delta"]["error"], json({{"current", "NETWORK_FAILED"}})) << cut.dump();
    ASSERT_EQ(cut["found"].size(), 1u) << cut.dump();
    EXPECT_EQ(cut["found"][0]["exists"], false);
    EXPECT_EQ(cut["found"][0]["url"], site.url("/files/missing.txt"));
}

}  // namespace
}  // namespace vyre::test
