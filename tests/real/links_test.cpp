// Links and keys in a real page: external links go to the desktop's browser
// (a stand-in that records them), internal ones stay, frames hand theirs up,
// archives are downloaded, and the zoom keys act once.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/url_handler.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kSitePort = 47801;     // the configured site (tests/configs/site.json)
constexpr int kForeignPort = 47802;  // another origin on another loopback address

std::string page(const std::string& body, const std::string& title = "Site") {
    return test_page(body, title);
}

class Links : public ::testing::Test {
protected:
    Session session;
    HttpServer site{kSitePort};
    HttpServer foreign{kForeignPort, "127.0.0.2"};
    X11 x;
    UrlHandler browser{session, {"http", "https"}};

    void SetUp() override {
        for (HttpServer* s : {&site, &foreign})
            accept_reports(*s);
        setenv("LANG", "C.UTF-8", 1);
    }

    std::vector<std::string> browser_got() { return browser.got(); }

    std::optional<json> report(HttpServer& from, const std::string& name, size_t nth = 1,
                               std::chrono::milliseconds timeout = 20s) {
        return from.wait_for_report(name, timeout, nth);
    }
};

// Clicks the element with id `id` once the page has loaded (a real click:
// the page scripts see it as the user's).
std::string click_after_load(const std::string& id) {
    return "<script>addEventListener('load', () => setTimeout(() => { report('before', {href: location.href}); "
           "document.getElementById('" + id + "').click(); }, 300));</script>";
}

TEST_F(Links, ExternalLinkGoesToTheBrowserAndTheWindowStays) {
    site.page("/", page(R"(<a id="out" href="https://elsewhere.example/path?q=1">out</a>)" + click_after_load("out")));
    Program app(test_program("site"));
    ASSERT_TRUE(report(site, "before")) << app.standard_error();
    ASSERT_TRUE(wait_until([&] { return !browser_got().empty(); }, 10s)) << app.standard_error();
    EXPECT_EQ(browser_got(), std::vector<std::string>{"https://elsewhere.example/path?q=1"});
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(site.count("/"), 1u) << "the window left its page";
}

// An IP address is a site of its own: another address that shares its last
// numbers is another site.
TEST_F(Links, AnotherIpAddressIsAnotherSite) {
    site.page("/", page(R"(<a id="out" href="http://127.5.0.1/">out</a>)" + click_after_load("out")));
    Program app(test_program("site"));
    ASSERT_TRUE(report(site, "before")) << app.standard_error();
    ASSERT_TRUE(wait_until([&] { return !browser_got().empty(); }, 10s)) << "the link stayed in the window";
    EXPECT_EQ(browser_got(), std::vector<std::string>{"http://127.5.0.1/"});
}

TEST_F(Links, InternalLinkStaysInTheWindow) {
    site.page("/", page(R"(<a id="in" href="/next">next</a>)" + click_after_load("in")));
    site.page("/next", page("<script>report('next', {href: location.href});</script>"));
    Program app(test_program("site"));
    ASSERT_TRUE(report(site, "next")) << app.standard_error();
    EXPECT_TRUE(browser_got().empty());
}

TEST_F(Links, ExternalLinkInACrossOriginFrameReachesTheBrowser) {
    // A user's click: what a frame hands up opens only for one.
    site.page("/", page(R"(<iframe src="http://127.0.0.2:47802/frame" style="width:400px;height:300px"></iframe>)"));
    foreign.page("/frame", page(R"(<a href="https://elsewhere.example/from-frame" style="display:block;height:100vh">out</a>)"));
    Program app(test_program("site"));
    ASSERT_TRUE(x.click_when_shown(app.pid(), 100, 100)) << app.standard_error();
    ASSERT_TRUE(wait_until([&] { return !browser_got().empty(); }, 10s)) << app.standard_error();
    EXPECT_EQ(browser_got(), std::vector<std::string>{"https://elsewhere.example/from-frame"});
}

// A window.open that names a frame of the page, or a window the page opened,
// loads there; the page itself stays.
TEST_F(Links, WindowOpenNamingAFrameOrWindowLoadsThere) {
    struct Row {
        const char* name;
        std::string url;
        HttpServer* server;
        const char* path;
    };
    const Row rows[] = {
        {"sideFrame", "/side-next", &site, "/side-next"},
        {"farFrame", "http://127.0.0.2:47802/far-next", &foreign, "/far-next"},
        {"helper", "/helper-next", &site, "/helper-next"},
    };
    std::string opens;
    for (const Row& r : rows) opens += "window.open('" + r.url + "', '" + r.name + "');";
    site.page("/", page(R"(<iframe name="sideFrame" src="/side"></iframe>
      <iframe name="farFrame" src="http://127.0.0.2:47802/far"></iframe>
      <script>
        document.addEventListener('click', () => {
          window.open('about:blank', 'helper');
          )" + opens + R"(
        });
      </script>)"));
    const char* loaded = "<script>report(location.pathname.slice(1), {top: window.top === window, opener: !!window.opener});"
                         "</script>";
    for (const char* path : {"/side", "/side-next", "/helper-next"}) site.page(path, page(loaded));
    for (const char* path : {"/far", "/far-next"}) foreign.page(path, page(loaded));

    Program app(test_program("single_window"));
    ASSERT_TRUE(report(site, "side")) << app.standard_error();
    ASSERT_TRUE(report(foreign, "far")) << app.standard_error();
    ASSERT_TRUE(x.click_when_shown(app.pid(), 600, 400));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto got = report(*r.server, std::string(r.path).substr(1), 1, 10s);
        ASSERT_TRUE(got) << "nothing loaded " << r.url << "\n" << app.standard_error();
        // A frame is no top window; the window opened by name is one, with its opener.
        const bool window = std::string(r.name) == "helper";
        EXPECT_EQ((*got)["top"], window);
        if (window) {
            EXPECT_EQ((*got)["opener"], true);
        }
    }
    EXPECT_EQ(site.count("/"), 1u) << "the page was replaced";
    EXPECT_TRUE(browser_got().empty());
}

TEST_F(Links, ArchiveLinkIsDownloaded) {
    fs::create_directories(session.home() / "config");
    std::ofstream(session.home() / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
    site.page("/", page(R"(<a id="zip" href="/files/bundle.zip">bundle</a>)" + click_after_load("zip")));
    site.route("/files/bundle.zip", [](const Request&) { return Response{200, "application/zip", "PK zip body"}; });
    Program app(test_program("site"));
    fs::path file = session.home() / "Fetched" / "bundle.zip";
    ASSERT_TRUE(wait_until([&] { return fs::exists(file); }, 15s)) << app.standard_error();
    std::ifstream in(file);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "PK zip body");
    EXPECT_EQ(site.count("/"), 1u) << "the window left its page";
}

}  // namespace
}  // namespace vyre::test

namespace vyre::test {
namespace {

// Trusted keys, as a user types them: XTest through xdotool, into the
// program's focused window.
class Keys : public Links {
protected:
    void press(Program& app, const std::string& keys) {
        auto window = x.only_app_window(app.pid());
        ASSERT_TRUE(window) << "no window to type into";
        std::string id = std::to_string(window->id);
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + id + " key --delay 80 " + keys).c_str()), 0);
    }

    // Reports every load and every change of the page's width.
    std::string zoom_page() {
        return page(R"(<script>
          let keys = 0;
          const state = () => ({width: innerWidth, zoom: localStorage.htmlZoom || null, keys});
          addEventListener('keydown', (e) => {
            if (!e.ctrlKey || e.key === 'Control' || e.key === 'Shift') return;
            keys++;
            setTimeout(() => report('key', state()), 300);
          }, true);
          addEventListener('load', async () => {
            while (innerWidth === 0) await new Promise((r) => setTimeout(r, 50));
            report('load', state());
            addEventListener('resize', () => setTimeout(async () => {
              await report('resize', state());
              // Once zoomed three steps, the page reloads itself, once.
              if (keys === 3 && !sessionStorage.reloaded) {
                sessionStorage.reloaded = '1';
                location.reload();
              }
            }, 100));
          });
        </script>)");
    }

    // The last report of `name`, when it satisfies `ok` within the time.
    std::optional<json> last_report(const std::string& name, const std::function<bool(const json&)>& ok) {
        std::optional<json> last;
        wait_until(
            [&] {
                for (const auto& r : site.requests())
                    if (r.path == "/report" && r.param("name") == name) last = json::parse(r.body);
                return last && ok(*last);
            },
            10s);
        return last;
    }
};

TEST_F(Keys, ZoomKeysStepTheZoomOnceEachAndItSurvivesAReload) {
    site.page("/", zoom_page());
    Program app(test_program("site"));
    auto first = report(site, "load");
    ASSERT_TRUE(first) << app.standard_error();
    const double width = (*first)["width"];

    press(app, "ctrl+equal ctrl+equal ctrl+equal");
    auto zoomed = last_report("resize", [](const json& r) { return r["keys"] == 3; });
    ASSERT_TRUE(zoomed);
    EXPECT_EQ((*zoomed)["zoom"], "130%") << zoomed->dump();
    EXPECT_NEAR((*zoomed)["width"].get<double>(), width / 1.3, 2) << "each key must act once";

    auto reloaded = report(site, "load", 2);
    ASSERT_TRUE(reloaded);
    EXPECT_NEAR((*reloaded)["width"].get<double>(), width / 1.3, 2) << "the zoom did not survive the reload";

    press(app, "ctrl+0");
    auto reset = last_report("resize", [](const json& r) { return r["keys"] == 1; });
    ASSERT_TRUE(reset);
    EXPECT_EQ((*reset)["zoom"], "100%");
    EXPECT_NEAR((*reset)["width"].get<double>(), width, 2);
}

TEST_F(Keys, DisabledShortcutsLeaveTheZoomAlone) {
    site.page("/", zoom_page());
    Program app(test_program("no_shortcuts"));
    auto first = report(site, "load");
    ASSERT_TRUE(first) << app.standard_error();
    // Ctrl++ is the page's own zoom key alone; Ctrl+= the menu shows, and it
    // zooms whatever the setting says.
    press(app, "ctrl+plus ctrl+plus ctrl+plus");
    // The page saw the keys, so they arrived; nothing zoomed.
    auto seen = last_report("key", [](const json& r) { return r["keys"] == 3; });
    ASSERT_TRUE(seen && (*seen)["keys"] == 3) << "the keys never reached the page";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ((*seen)["width"], (*first)["width"]);
    EXPECT_EQ((*seen)["zoom"], nullptr);
    for (const auto& r : site.requests())
        if (r.path == "/report" && r.param("name") == "resize") ADD_FAILURE() << "the page zoomed: " << r.body;
}

}  // namespace
}  // namespace vyre::test
