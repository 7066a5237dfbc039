// Pages calling native commands: who may, what they get back, and what the
// commands do to the real window.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The page scripts below spell both addresses and ports out as literals, so a change here has to
// be made in those strings too.
constexpr int kSitePort = 47801;     // the configured site (tests/configs/site.json)
constexpr int kForeignPort = 47802;  // another origin on another loopback address

// The members are built before a test body runs and outlive the Program each test declares
// locally, so the pages are served from before the program starts until after it is gone.
class Commands : public ::testing::Test {
protected:
    Session session;
    HttpServer site{kSitePort};
    HttpServer foreign{kForeignPort, "127.0.0.2"};

    void SetUp() override {
        for (HttpServer* s : {&site, &foreign})
            accept_reports(*s);
    }

    // The nth report of `name` from either site.
    json report(HttpServer& from, const std::string& name, size_t nth = 1) {
        // A report that does not come within 20 seconds is recorded as a failure, but the test
        // goes on with a null json. Indexing that gives more nulls, so later comparisons fail as
        // well, and a typed get() on one throws.
        auto found = from.wait_for_report(name, 20s, nth);
        if (!found) ADD_FAILURE() << "no report " << name;
        return found.value_or(json());
    }
};

TEST_F(Commands, ConfiguredSiteSetsTheZoom) {
    site.page("/", test_page(R"(<script>
      addEventListener('load', async () => {
        await shown();
        const before = innerWidth;
        const answer = await outcome(__VYRE_NATIVE__.core.invoke('set_zoom', {percent: 150}));
        await pause(300);
        report('zoom', {before, after: innerWidth, answer});
      });
    </script>)"));
    // The routes have to be set before this line: the program loads "/" as soon as it is up.
    Program app(test_program("site"));
    json r = report(site, "zoom");
    EXPECT_EQ(r["answer"], json({{"ok", true}, {"value", nullptr}})) << app.standard_error();
    // innerWidth counts CSS pixels, so zooming in shrinks it: 1200 at first becomes 800 at 150 %.
    // The margin of 2 leaves room for rounding.
    EXPECT_NEAR(r["after"].get<double>(), r["before"].get<double>() / 1.5, 2);
}

// The top page counts the frames' messages and goes on only at the second, so both frames have
// been answered before it reports its width and leaves. That width is what the page on the other
// origin is compared with.
TEST_F(Commands, FramesAndOtherOriginsAreRefused) {
    // A same-origin frame, a cross-origin frame, then the window itself on another origin.
    site.page("/", test_page(R"(
      <iframe src="/frame"></iframe>
      <iframe src="http://127.0.0.2:47802/frame"></iframe>
      <script>
        let answers = 0;
        addEventListener('message', async () => {
          if (++answers < 2) return;
          await shown();
          // A navigation cancels a report still on its way.
          await report('top', {width: innerWidth});
          location.href = 'http://127.0.0.2:47802/away';
        });
      </script>)"));
    // The message to the parent waits for the report's own promise. Sent earlier, it could let the
    // parent navigate while the report is still on its way. The target is '*' because one of the
    // two frames has another origin than its parent.
    const char* frame = R"(<script>
      window.__VYRE_IPC__.invoke('set_zoom', {percent: 200}).then(
        () => report('frame', {ok: true}),
        (e) => report('frame', {ok: false, error: String(e)})).then(() => parent.postMessage('done', '*'));
    </script>)";
    site.page("/frame", test_page(frame));
    foreign.page("/frame", test_page(frame));
    foreign.page("/away", test_page(R"(<script>
      addEventListener('load', async () => {
        const answer = await outcome(__VYRE_NATIVE__.core.invoke('set_zoom', {percent: 200}));
        report('away', {answer, width: innerWidth});
      });
    </script>)"));
    Program app(test_program("site"));
    for (HttpServer* from : {&site, &foreign}) {
        json r = report(*from, "frame");
        EXPECT_EQ(r["ok"], false);
        // String() of an ordinary Error would begin with "Error: ", so the exact match also shows
        // that the call rejects with the bare text.
        EXPECT_EQ(r["error"], "Command set_zoom not allowed");
    }
    json top = report(site, "top");
    json away = report(foreign, "away");
    EXPECT_EQ(away["answer"]["error"], "Command set_zoom not allowed") << app.standard_error();
    // An accepted call would have halved the width, as 200 % does.
    EXPECT_EQ(away["width"], top["width"]) << "the zoom changed";
}

// The ten calls are all sent while the object is built, before the first answer is awaited. The
// width is read 300 ms after the last answer, so that a zoom applied late would still show. The
// huge zoom comes after that reading because it is accepted and does change the width.
TEST_F(Commands, BadCallsGetAnErrorAndChangeNothing) {
    site.page("/", test_page(R"(<script>
      addEventListener('load', async () => {
        const invoke = __VYRE_NATIVE__.core.invoke;
        await shown();
        const before = innerWidth;
        const calls = {
          unknown: invoke('no_such_command'),
          shell_unknown: invoke('plugin:shell|execute', {program: 'sh'}),
          text_percent: invoke('set_zoom', {percent: 'big'}),
          missing_percent: invoke('set_zoom', {}),
          red_256: invoke('set_title_bar_color', {red: 256, green: 0, blue: 0}),
          navigate_caps: invoke('webview_navigate', {action: 'Reload'}),
          forged_origin: invoke('set_zoom', {percent: 'x', origin: 'http://127.0.0.1:47801', main: true}),
          no_id: invoke('send_notification', {params: {title: 'x'}}),
          no_filename: invoke('download_file', {params: {url: 'http://127.0.0.1:47801/x'}}),
          reveal: invoke('reveal_download'),
        };
        const answers = {};
        for (const [name, p] of Object.entries(calls)) answers[name] = await outcome(p);
        await pause(300);
        answers.widths = [before, innerWidth];
        answers.huge = await outcome(invoke('set_zoom', {percent: 1e308}));
        await pause(300);
        answers.widths.push(innerWidth);
        report('bad', answers);
      });
    </script>)"));
    Program app(test_program("site"));
    json r = report(site, "bad");
    auto error_of = [&](const char* name) { return r[name]["error"].get<std::string>(); };
    EXPECT_EQ(error_of("unknown"), "Command no_such_command not allowed");
    EXPECT_EQ(error_of("shell_unknown"), "Command plugin:shell|execute not allowed");
    EXPECT_NE(error_of("text_percent").find("`percent`"), std::string::npos) << error_of("text_percent");
    EXPECT_NE(error_of("missing_percent").find("percent"), std::string::npos);
    EXPECT_NE(error_of("red_256").find("`red`"), std::string::npos) << error_of("red_256");
    EXPECT_EQ(error_of("navigate_caps"),
              "Unknown webview_navigate action 'Reload' (expected reload|back|forward|home)");
    // The complaint is still about `percent`, as for text_percent: the added `origin` and `main`
    // keys do not change the outcome.
    EXPECT_NE(error_of("forged_origin").find("`percent`"), std::string::npos);
    EXPECT_NE(error_of("no_id").find("`id`"), std::string::npos) << error_of("no_id");
    EXPECT_NE(error_of("no_filename").find("`filename`"), std::string::npos) << error_of("no_filename");
    // The page reported well after its refused call, so a short wait is enough to find a request
    // that was made.
    EXPECT_FALSE(site.wait_for("/x", 100ms)) << "a refused download was fetched";
    EXPECT_EQ(error_of("reveal"), "No finished download to show");
    EXPECT_EQ(r["huge"]["ok"], true);
    ASSERT_EQ(r["widths"].size(), 3u);
    EXPECT_EQ(r["widths"][1], r["widths"][0]) << "a refused call changed the zoom";
    // 1e308 is accepted but acts as 200 %: a width of 1200 becomes 600.
    EXPECT_NEAR(r["widths"][2].get<double>(), r["widths"][0].get<double>() / 2, 2) << "not held to 200 %";
    EXPECT_TRUE(app.running());
}

// A NUL or a lone surrogate would not reach native code as the page wrote
// the name, and what arrived could be a command's name.
TEST_F(Commands, NamesThatWouldNotArriveWholeAreUnknown) {
    // Cut at the NUL, the first name would be 'plugin:window|is_fullscreen'. The `whole` call
    // sends just that name with the same label and is answered, so the two refusals are due to the
    // extra character alone.
    site.page("/", test_page(R"(<script>
      addEventListener('load', async () => {
        const ipc = window.__VYRE_IPC__;
        const label = ipc.metadata.currentWindow.label;
        const names = {nul: 'plugin:window|is_fullscreen\u0000junk', lone: 'plugin:window|is_fullscreen\uD800'};
        const answers = {};
        for (const [key, name] of Object.entries(names)) {
          const got = await outcome(ipc.invoke(name, {label}));
          // JSON cannot carry a lone surrogate to the test: the page compares.
          answers[key] = {ok: got.ok, refusal: got.error === 'Command ' + name + ' not allowed',
                          value: typeof got.value};
        }
        answers.whole = await outcome(ipc.invoke('plugin:window|is_fullscreen', {label}));
        report('names', answers);
      });
    </script>)"));
    Program app(test_program("site"));
    json r = report(site, "names");
    for (const char* key : {"nul", "lone"}) {
        EXPECT_EQ(r[key]["ok"], false) << key << " ran: " << r.dump();
        EXPECT_EQ(r[key]["refusal"], true) << key << ": " << r.dump();
        // Had the command run, its answer would be a boolean, as in `whole`.
        EXPECT_EQ(r[key]["value"], "undefined") << key << ": " << r.dump();
    }
    EXPECT_EQ(r["whole"], json({{"ok", true}, {"value", false}})) << app.standard_error();
}

// The label 'vyre-7' names a window other than the caller's. The call succeeds all the same, and
// the calling window is the one that changes. The pause gives it time to do so before
// isFullscreen() is asked.
TEST_F(Commands, WindowCommandsActOnTheCallingWindowOnly) {
    site.page("/", test_page(R"(<script>
      addEventListener('load', async () => {
        const w = __VYRE_NATIVE__.window.getCurrentWindow();
        const invoke = __VYRE_NATIVE__.core.invoke;
        const forged = await outcome(invoke('plugin:window|set_fullscreen', {label: 'vyre-7', value: true}));
        await pause(500);
        const full = await outcome(w.isFullscreen());
        const bad = await outcome(invoke('plugin:window|set_fullscreen', {value: 'yes'}));
        const opened = await outcome(__VYRE_NATIVE__.shell.open('file:///etc/passwd', '/bin/sh'));
        report('window', {forged, full, bad, opened});
      });
    </script>)"));
    Program app(test_program("site"));
    json r = report(site, "window");
    EXPECT_EQ(r["forged"]["ok"], true);
    EXPECT_EQ(r["full"]["value"], true) << "the calling window went full screen";
    EXPECT_NE(r["bad"]["error"].get<std::string>().find("`value`"), std::string::npos);
    EXPECT_EQ(r["opened"]["ok"], false);
}

// sessionStorage lasts across loads of one origin, so both paths share the step counter: step 0 at
// "/" goes to "/a", 1 goes back to "/", 2 forward to "/a", 3 home to "/", and 4 reloads "/". Step
// 5 matches no branch and ends the chain, which makes six reports.
TEST_F(Commands, NavigateMovesTheView) {
    // Each page load drives the next step; pageshow also sees pages restored from the cache.
    std::string driver = R"(<script>
      addEventListener('pageshow', () => {
        const step = Number(sessionStorage.step || 0);
        sessionStorage.step = step + 1;
        report('seen', {step, path: location.pathname});
        const go = (action) => setTimeout(() => __VYRE_NATIVE__.core.invoke('webview_navigate', {action}), 200);
        if (step === 0) setTimeout(() => { location.href = '/a'; }, 200);
        if (step === 1) go('back');
        if (step === 2) go('forward');
        if (step === 3) go('home');
        if (step === 4) go('reload');
      });
    </script>)";
    site.page("/", test_page(driver));
    site.page("/a", test_page(driver));
    Program app(test_program("site"));
    std::vector<std::string> paths;
    for (size_t i = 1; i <= 6; ++i) paths.push_back(report(site, "seen", i)["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{"/", "/a", "/", "/a", "/", "/"})) << app.standard_error();
}

TEST_F(Commands, QuitSavesAndEndsWithStatusZero) {
    site.page("/", test_page(R"(<script>
      addEventListener('load', () => setTimeout(() => __VYRE_NATIVE__.core.invoke('quit_app'), 300));
    </script>)"));
    Program app(test_program("site"));
    // The files below are read only once the process has ended, so nothing is still being written
    // to them.
    EXPECT_EQ(app.wait_exit(20s), 0) << app.standard_error();
    EXPECT_TRUE(std::filesystem::exists(session.app_data_dir() / "window-state.json"));
    std::ifstream last(session.app_data_dir() / "last-url.txt");
    std::string saved((std::istreambuf_iterator<char>(last)), {});
    // The comparison is exact: the address stands in the file alone, without a line end.
    EXPECT_EQ(saved, site.url("/"));
    auto state = json::parse(std::ifstream(session.app_data_dir() / "window-state.json"));
    EXPECT_TRUE(state["vyre"].contains("visible")) << state.dump();
}

}  // namespace
}  // namespace vyre::test
