// The program itself under its own X server and session bus, against a
// loopback site on the port its test configuration names.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Puts pages and saved files in place, starts a Program with a named test configuration, and
// judges it from outside: by the requests the site received, the X windows of its pid, its
// standard error, its exit status and the files it leaves. Whatever a run is to find has to be
// there before the Program is constructed. The session outlives the Program objects within a test,
// so a second run finds what the first one saved. The program is a process of its own, so its
// effects are polled for with a time limit. The ExitStatus tests do without the fixture.
constexpr int kSitePort = 47801;  // tests/configs/site.json
constexpr const char* kTestAgent = "VyreTest/1.0 (X11; Linux x86_64) AppleWebKit/605.1.15";

// Reports what the page sees, once from document start and once on load.
constexpr const char* kReportingPage = R"(<!doctype html>
<html><head><title>Site</title><script>
  window.__early = typeof window.vyreConfig;
</script></head><body>
<iframe src="/frame"></iframe><iframe src="/frame"></iframe>
<script>
  // Made at their first use, they still read as the plain properties they
  // were: the same object at each read, and an assignment before any read
  // replaces the page object as it replaces any global.
  const plainProperties = ([read, assigned]) => {
    const own = (w, name) => Object.getOwnPropertyDescriptor(w, name) || {};
    const enumerable = Object.keys(assigned).includes('vyreConfig');
    assigned.vyreConfig = 5;
    const ipc = read.__VYRE_IPC__;
    return {
      frameUrl: read.vyreConfig.url,
      sameConfig: read.vyreConfig === read.vyreConfig,
      sameIpc: ipc === read.__VYRE_IPC__ && Object.isFrozen(ipc) && own(read, '__VYRE_IPC__').value === ipc,
      enumerable,
      replaced: assigned.vyreConfig === 5 && own(assigned, 'vyreConfig').writable === true,
    };
  };
  addEventListener('load', () => {
    const cfg = window.vyreConfig || {};
    fetch('/report', {method: 'POST', body: JSON.stringify({
      early: window.__early,
      keys: Object.keys(cfg),
      title: cfg.title === null ? 'null' : String(cfg.title),
      url: cfg.url,
      agent: navigator.userAgent,
      ...plainProperties([...document.querySelectorAll('iframe')].map((f) => f.contentWindow)),
    })});
  });
</script></body></html>)";

// Members are built in the order declared and destroyed in reverse, so the session is there before
// the X connection and goes last. Googletest makes a new fixture for each test, which lets the
// tests compare exact request counts.
class Startup : public ::testing::Test {
protected:
    Session session;
    HttpServer site{kSitePort};
    X11 x;

    // These are defaults: a test that needs another start page registers "/" again before it
    // starts its Program.
    void SetUp() override {
        site.page("/", kReportingPage);
        site.page("/frame", "<p>frame</p>");
        accept_reports(site);
    }

    // False both for a window that exists but is not mapped and for no window at all, so a test
    // that expects false learns only that nothing is on the screen.
    bool visible(Program& p) {
        auto w = x.only_app_window(p.pid());
        return w && w->viewable;
    }
};

TEST_F(Startup, PageSeesTheConfigurationAndTheLinuxUserAgent) {
    Program app(test_program("site"));
    auto report = site.wait_for("/report", 20s);
    ASSERT_TRUE(report) << app.standard_error();
    auto seen = nlohmann::json::parse(report->body);
    EXPECT_EQ(seen["early"], "object");  // there before the page's first script
    // Object.keys counts own enumerable properties, so a field added to the page object or dropped
    // from it changes this number.
    EXPECT_EQ(seen["keys"].size(), 33u);
    // The page sends a null title as the text "null", while an absent one would arrive as
    // "undefined", so the two cannot be confused.
    EXPECT_EQ(seen["title"], "null");
    EXPECT_EQ(seen["url"], site.url("/"));
    EXPECT_EQ(seen["agent"], kTestAgent);
    // Read inside the first iframe, whose own address ends in /frame: the value expected is the
    // main page's address.
    EXPECT_EQ(seen["frameUrl"], site.url("/"));  // the page object reaches every frame
    // The page takes the first iframe for reads and the second for the assignment, because an
    // earlier read would spoil the check of assigning to an untouched property.
    for (const char* plain : {"sameConfig", "sameIpc", "enumerable", "replaced"}) EXPECT_EQ(seen[plain], true) << plain;
    // The request that brought the page was recorded before the report came, so one second is
    // plenty. The header sent and navigator.userAgent must agree.
    EXPECT_EQ(site.wait_for("/", 1s)->header("user-agent"), kTestAgent);
    // The keys travel as a JSON array, which keeps the page's order. As an object they would be
    // sorted by nlohmann::json itself, and the check below would prove nothing.
    std::vector<std::string> keys = seen["keys"];
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

// Task bars and switchers name a window by its title: without a configured
// one it is the product's name, and it follows the page where windows are
// tabs of one another.
TEST_F(Startup, WindowsAreNamedAfterTheProductOrTheirPage) {
    site.page("/", test_page("<p>titled</p>", "Inbox"));
    struct Case {
        const char* config;
        const char* title;
    };
    // The page is titled Inbox in both cases, so the configuration alone decides which name is
    // expected. Each Program lives in the loop body and is gone before the next one starts.
    for (const Case& c : {Case{"site", "Norvik"}, Case{"multi_window", "Inbox"}}) {
        SCOPED_TRACE(c.config);
        Program app(test_program(c.config));
        unsigned long id = x.wait_for_shown_app_window(app.pid(), 20s);
        ASSERT_NE(id, 0u) << app.standard_error();
        std::string wm_name, net_wm_name;
        EXPECT_TRUE(wait_until(
            [&] {
                // Both names must match in the same poll. They are stored outside the lambda so
                // that a failure prints the last pair seen.
                auto w = x.only_app_window(app.pid());
                wm_name = w ? w->title : "";
                net_wm_name = x.net_wm_name(id);
                return wm_name == c.title && net_wm_name == c.title;
            },
            10s))
            << "WM_NAME \"" << wm_name << "\", _NET_WM_NAME \"" << net_wm_name << '"';
    }
}

TEST_F(Startup, MainWindowIsShownWhenItsPageHasLoaded) {
    site.page("/", "<html><body><script>addEventListener('load', () => fetch('/loaded'));</script></body></html>");
    site.route("/loaded", [](const Request&) { return Response{204, "text/plain", ""}; });
    Program app(test_program("site"));
    ASSERT_TRUE(site.wait_for("/", 20s)) << app.standard_error();
    // Looked at as soon as the start page is asked for, since a later look could find the window
    // rightly shown.
    EXPECT_FALSE(visible(app)) << "shown before its page loaded";
    ASSERT_TRUE(site.wait_for("/loaded", 20s));
    // Well before the deferred show, which comes 3 s after setup.
    EXPECT_TRUE(wait_until([&] { return visible(app); }, 1500ms));
}

TEST_F(Startup, DeferredFirstShowWhenThePageNeverFinishes) {
    site.page("/", "<html><body><img src='/slow'></body></html>");
    site.route("/slow", [](const Request&) {
        Response r{200, "image/gif", "GIF89a"};
        // The image holds back the page's load event for longer than the test watches: 0.5 s of
        // sleep and at most 6 s of waiting make 6.5 s, less than 9 s. A window seen in that time
        // was not shown by a finished load.
        r.delay = 9s;
        return r;
    });
    Program app(test_program("site"));
    ASSERT_TRUE(site.wait_for("/slow", 20s)) << app.standard_error();
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(visible(app));
    EXPECT_TRUE(wait_until([&] { return visible(app); }, 6s)) << "the deferred show did not come";
    EXPECT_EQ(app.running(), true);
}

// Asked to start in the tray, a program that has no tray to start in shows
// its window as usual, and says why once.
TEST_F(Startup, StartToTrayWithoutATrayShowsTheWindow) {
    Program app(test_program("start_to_tray"));
    ASSERT_TRUE(site.wait_for("/report", 20s)) << app.standard_error();
    EXPECT_TRUE(wait_until([&] { return visible(app); }, 6s)) << "no window ever showed\n" << app.standard_error();
    std::string err = app.standard_error();
    size_t count = 0;
    // Each message is cut from its tag to the end of its line, so the word tray in another
    // library's output does not count. For a last line without a newline, find gives npos and
    // substr stops at the end of the text.
    for (size_t at = err.find("[Vyre] "); at != std::string::npos; at = err.find("[Vyre] ", at + 1))
        if (err.substr(at, err.find('\n', at) - at).find("tray") != std::string::npos) ++count;
    EXPECT_EQ(count, 1u) << err;
}

TEST_F(Startup, SecondLaunchStartsNoSecondApplication) {
    Program first(test_program("site"));
    // The first copy must be up before the second starts, or the two would race to become the
    // running application.
    ASSERT_TRUE(wait_until([&] { return visible(first); }, 20s)) << first.standard_error();
    Program second(test_program("site"));
    EXPECT_EQ(second.wait_exit(10s), 0) << second.standard_error();
    EXPECT_TRUE(first.running());
    EXPECT_EQ(x.app_windows(first.pid()).size(), 1u);
    EXPECT_TRUE(x.app_windows(second.pid()).empty());
    // One request in total: the second launch ended without loading the page.
    EXPECT_EQ(site.count("/"), 1u);
}

TEST_F(Startup, SeveralInstancesWhenTheConfigurationAllowsThem) {
    Program first(test_program("multi_instance"));
    ASSERT_TRUE(wait_until([&] { return visible(first); }, 20s)) << first.standard_error();
    Program second(test_program("multi_instance"));
    EXPECT_TRUE(wait_until([&] { return visible(second); }, 20s)) << second.standard_error();
    EXPECT_TRUE(first.running());
    // Each instance loads the start page itself, hence two requests where the single-instance test
    // above sees one.
    EXPECT_EQ(site.count("/"), 2u);
}

// Copies running at once write the engine's databases each in a folder of its
// own: nothing is lost or mixed, and no database is found locked.
TEST_F(Startup, CopiesRunningAtOnceKeepTheirOwnWebsiteData) {
    // The cookies found are reported before any are written, so "before" shows what an earlier run
    // left. The max-age makes the cookies persistent; without it they would be session cookies and
    // end with the process. Each value is the run's own id, which tells whose cookie it is.
    site.page("/", test_page(R"(<script>
      const id = String(Math.random()).slice(2, 10);
      report('cookies', {id, before: document.cookie.split('; ').filter(Boolean).sort()});
      for (let i = 0; i < 150; i++) document.cookie = `c${i}=${id}; max-age=86400; path=/`;
      report('saved', {id});
    </script>)"));
    // Reports pile up on the site over both rounds, so the wanted one is picked by number: round 0
    // waits for reports 1 and 2, round 1 for 3 and 4. The second copy starts only after the first
    // has reported, which makes the odd number the first copy's.
    auto run_two = [&](size_t round) {
        auto first = std::make_unique<Program>(test_program("multi_instance"));
        EXPECT_TRUE(wait_until([&] { return visible(*first); }, 20s)) << first->standard_error();
        auto mine = site.wait_for_report("cookies", 20s, 2 * round + 1);
        auto second = std::make_unique<Program>(test_program("multi_instance"));
        auto theirs = site.wait_for_report("cookies", 20s, 2 * round + 2);
        EXPECT_TRUE(mine && theirs) << first->standard_error() << second->standard_error();
        // Reports of both copies are counted together, so reaching this number means that both
        // have finished writing before either is told to end.
        EXPECT_TRUE(site.wait_for_report("saved", 20s, 2 * round + 2));
        for (auto* copy : {first.get(), second.get()}) {
            copy->terminate();
            EXPECT_EQ(copy->wait_exit(20s), 0) << copy->standard_error();
            EXPECT_EQ(copy->standard_error().find("database is locked"), std::string::npos) << copy->standard_error();
        }
        // The lambda returns a value, so it cannot use ASSERT, which returns nothing. An absent
        // report becomes a null JSON value here, with the failure already recorded above.
        return std::pair{mine.value_or(nlohmann::json()), theirs.value_or(nlohmann::json())};
    };
    auto [a, b] = run_two(0);
    EXPECT_TRUE(a["before"].empty());
    EXPECT_TRUE(b["before"].empty());
    // The copy started first gets the first copy's data again, the other its own.
    auto [a_again, b_again] = run_two(1);
    // Sorted as text, as the page sorts them, not by number: c10= comes before c1= because the
    // character 0 sorts before the equals sign. Both lists must use the same order to compare
    // equal.
    auto all_of = [](const std::string& id) {
        std::vector<std::string> cookies;
        for (int i = 0; i < 150; ++i) cookies.push_back("c" + std::to_string(i) + "=" + id);
        std::sort(cookies.begin(), cookies.end());
        return nlohmann::json(cookies);
    };
    // The ids are those of round 0, while round 1 has new ones of its own: cookies of the other
    // copy, or a mixture, would not match.
    EXPECT_EQ(a_again["before"], all_of(a["id"])) << "the first copy's cookies";
    EXPECT_EQ(b_again["before"], all_of(b["id"])) << "the second copy's cookies";
}

TEST_F(Startup, SizePositionAndLastAddressComeBack) {
    // The start page moves on at once, so the address to remember differs from the configured one.
    // The query has to survive as well, though wait_for names the path alone.
    site.page("/", "<html><body><script>location.replace('/inbox?folder=1')</script></body></html>");
    site.page("/inbox", "<html><body>inbox</body></html>");
    {
        Program app(test_program("site"));
        ASSERT_TRUE(site.wait_for("/inbox", 20s)) << app.standard_error();
        ASSERT_TRUE(wait_until([&] { return visible(app); }, 10s));
        x.move_resize(x.only_app_window(app.pid())->id, 210, 160, 700, 500);
        // The X server carries out the request in its own time. One value of the move and one of
        // the resize show that both have arrived.
        ASSERT_TRUE(wait_until(
            [&] {
                auto w = x.only_app_window(app.pid());
                return w && w->x == 210 && w->width == 700;
            },
            5s));
        std::this_thread::sleep_for(300ms);  // let GTK see the configure event
        app.terminate();
        ASSERT_EQ(app.wait_exit(10s), 0) << app.standard_error();
    }
    // The whole file is compared, so it must hold the address and nothing more, not even a newline
    // at the end.
    std::ifstream last(session.app_data_dir() / "last-url.txt");
    std::string saved((std::istreambuf_iterator<char>(last)), {});
    EXPECT_EQ(saved, site.url("/inbox?folder=1"));

    Program again(test_program("site"));
    // The second request for /inbox is this run's, as the first run made one already. The count
    // for "/" must stay at the one from that first run.
    ASSERT_TRUE(site.wait_for("/inbox", 20s, 2)) << again.standard_error();
    EXPECT_EQ(site.count("/"), 1u) << "the second start went to the start address";
    ASSERT_TRUE(wait_until([&] { return visible(again); }, 10s));
    auto w = x.only_app_window(again.pid());
    ASSERT_TRUE(w);
    EXPECT_EQ(std::tie(w->x, w->y, w->width, w->height), std::make_tuple(210, 160, 700, 500));
}

// The same host on another port is another site for the last address:
// neither reopened nor saved.
TEST_F(Startup, TheSameHostOnAnotherPortIsNoLastAddress) {
    HttpServer other;  // 127.0.0.1 on a port of its own
    other.page("/kept", "<p>kept</p>");
    accept_reports(other);
    other.page("/shown", test_page("<script>report('shown');</script>"));
    site.page("/", "<html><body><script>location.replace('" + other.url("/shown") + "')</script></body></html>");
    const fs::path last = session.app_data_dir() / "last-url.txt";
    fs::create_directories(last.parent_path());
    // The temporary stream is closed at the end of this statement, so the address is in the file
    // before the program starts. Finding /kept there at the end also shows that /shown, where the
    // run finished, was not written over it.
    std::ofstream(last) << other.url("/kept");
    {
        Program app(test_program("site"));
        ASSERT_TRUE(other.wait_for_report("shown", 20s)) << app.standard_error();
        EXPECT_EQ(site.count("/"), 1u);
        EXPECT_EQ(other.count("/kept"), 0u) << "the other port's address was reopened";
        app.terminate();
        ASSERT_EQ(app.wait_exit(10s), 0) << app.standard_error();
    }
    std::ifstream in(last);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), other.url("/kept")) << "the other port was saved";
}

// The window-state file keeps only windows that can come back: the main
// one, and further ones where new windows can be opened (their numbers
// start anew each run), never a popup or a label the program never makes.
TEST_F(Startup, TheWindowStateKeepsOnlyWindowsThatCanComeBack) {
    struct Case {
        const char* config;
        std::vector<std::string> kept;
    };
    // The entry says that the window is not visible, yet the test expects the main window to show:
    // a saved false does not keep it hidden at the next start.
    const std::string entry = R"({"x": 40, "y": 30, "width": 500, "height": 400, "maximized": false,)"
                              R"( "visible": false, "decorated": true, "fullscreen": false})";
    for (const Case& c : {Case{"site", {"vyre"}}, Case{"multi_window", {"vyre", "vyre-3"}}}) {
        SCOPED_TRACE(c.config);
        const fs::path file = session.app_data_dir() / "window-state.json";
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "{\"vyre\": " << entry << ", \"vyre-3\": " << entry << ", \"vyre-popup-2\": " << entry
                            << ", \"vyre-03\": " << entry << ", \"settings\": " << entry << "}";
        Program app(test_program(c.config));
        ASSERT_TRUE(wait_until([&] { return visible(app); }, 20s)) << app.standard_error();
        app.terminate();
        ASSERT_EQ(app.wait_exit(10s), 0) << app.standard_error();
        std::ifstream in(file);
        // With exceptions off, text that does not parse gives a discarded value, which is no
        // object and fails the next line.
        auto saved = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(saved.is_object()) << saved.dump();
        std::vector<std::string> labels;
        // Items come out in key order, whatever their order in the file, so the expected labels
        // are listed sorted too.
        for (auto& [label, value] : saved.items()) labels.push_back(label);
        EXPECT_EQ(labels, c.kept) << saved.dump();
        // What is kept is kept whole.
        if (saved.contains("vyre-3")) {
            // The test opens no second window, so a width of 500 can only come from the entry
            // written above.
            EXPECT_EQ(saved["vyre-3"]["width"], 500) << saved.dump();
        }
    }
}

TEST_F(Startup, CorruptStateFilesAreIgnored) {
    fs::create_directories(session.app_data_dir());
    // Three kinds of damage: JSON that lacks its last closing brace, an address that is not the
    // site's, and a colour made of words where numbers are kept.
    std::ofstream(session.app_data_dir() / "window-state.json") << "{\"vyre\": {\"x\": 9000, \"y\": 9000, "
                                                                    "\"width\": 640, \"height\": 480}";
    std::ofstream(session.app_data_dir() / "last-url.txt") << "file:///etc/passwd";
    std::ofstream(session.app_data_dir() / "title-bar-color.txt") << "red,green";
    Program app(test_program("site"));
    // The report comes from the start page, so its arrival shows that the saved file address was
    // not opened in its place.
    ASSERT_TRUE(site.wait_for("/report", 20s)) << app.standard_error();
    ASSERT_TRUE(wait_until([&] { return visible(app); }, 10s));
    EXPECT_TRUE(app.running());
}

TEST_F(Startup, RestoredGeometryOffEveryMonitorIsPulledBack) {
    fs::create_directories(session.app_data_dir());
    std::ofstream(session.app_data_dir() / "window-state.json")
        << R"({"vyre": {"x": 9000, "y": 7000, "width": 640, "height": 480, "maximized": false,)"
        << R"( "visible": true, "decorated": true, "fullscreen": false}})";
    Program app(test_program("site"));
    ASSERT_TRUE(wait_until([&] { return visible(app); }, 20s)) << app.standard_error();
    auto w = x.only_app_window(app.pid());
    ASSERT_TRUE(w);
    EXPECT_EQ(std::tie(w->width, w->height), std::make_tuple(640, 480));
    EXPECT_GE(w->x, 0);
    // The limits take a screen of 1600 by 1000. With the size kept at 640 by 480, x may be at most
    // 960 and y at most 520.
    EXPECT_LE(w->x + w->width, 1600);
    EXPECT_GE(w->y, 0);
    EXPECT_LE(w->y + w->height, 1000);
}

TEST(ExitStatus, UnreadableConfigurationEndsStartUp) {
    struct Case {
        const char* program;
        std::vector<std::string> messages;
    };
    std::vector<Case> cases{
        {"unreadable", {"Failed to parse vyre config", "missing field `start_to_tray`", "line"}},
        {"no_windows", {"vyre.json must define at least one window configuration"}},
    };
    for (const auto& c : cases) {
        // No session or site is made here, as the program is expected to stop at its
        // configuration. Waiting for the exit first means that the messages are complete when they
        // are searched.
        Program app(test_program(c.program));
        EXPECT_EQ(app.wait_exit(10s), 101) << c.program;
        for (const auto& m : c.messages) EXPECT_NE(app.standard_error().find(m), std::string::npos) << m;
    }
}

TEST(ExitStatus, NoDisplayMeansTheApplicationCannotBeBuilt) {
    const char* display = getenv("DISPLAY");
    // Copied, because the pointer from getenv need not stay valid once the variable is removed.
    // The variable is put back only after the program has ended, and before the checks, so later
    // tests in this process have their display again.
    std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    Program app(test_program("site"));
    auto status = app.wait_exit(10s);
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(status, 1);
    EXPECT_NE(app.standard_error().find("[Vyre] Failed to build the application: "), std::string::npos)
        << app.standard_error();
}

}  // namespace
}  // namespace vyre::test
