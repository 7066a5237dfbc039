// Each web view speaks for itself: popups have their own page configuration
// and label, their commands act on them, and who asks is the web process's
// record of the document, never the page's word.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// These ports also appear as literals in the page scripts, so both places have to change together.
constexpr int kSitePort = 47801;     // tests/configs/site.json: new windows on
constexpr int kForeignPort = 47802;  // another origin on another loopback address

// Takes the title first and passes the body first, the order test_page expects.
std::string page(const std::string& title, const std::string& body) {
    return test_page(body, title);
}

// Every command a sandboxed or foreign document tries; each must be refused.
constexpr const char* kTryCommands = R"(
  const tryAll = async () => {
    const ipc = window.__VYRE_IPC__;
    const r = {origin: self.origin};
    for (const [cmd, args] of [['set_zoom', {percent: 150}], ['plugin:window|is_fullscreen', {}],
                               ['webview_navigate', {action: 'reload'}]])
      r[cmd] = await outcome(ipc.invoke(cmd, args));
    return r;
  };
)";

// Tests compare what a page reports about itself with what the servers and the window list show
// from outside.
class Identity : public ::testing::Test {
protected:
    Session session;
    HttpServer site{kSitePort};
    HttpServer foreign{kForeignPort, "127.0.0.2"};
    X11 x;

    void SetUp() override {
        // Pages report to the server they came from, so both need the route.
        for (HttpServer* s : {&site, &foreign})
            accept_reports(*s);
    }

    // Returns a value, so it cannot use the ASSERT macros. A missing report is recorded as a
    // failure, the test goes on, and the caller gets a null json.
    json report(HttpServer& from, const std::string& name, Program& app) {
        auto found = from.wait_for_report(name, 20s);
        if (!found) ADD_FAILURE() << "no report " << name << "\n" << app.standard_error();
        return found.value_or(json());
    }

    // Counts the windows that are viewable, adding 0 or 1 for each, so it can be lower than
    // app_windows().size().
    size_t shown(Program& app) {
        size_t n = 0;
        for (const auto& w : x.app_windows(app.pid())) n += w.viewable;
        return n;
    }

    // The names must match the list in kTryCommands. The exact text is checked as well as the
    // failure, because a command that failed for another reason, such as bad arguments, would not
    // show that the document was refused.
    static void expect_all_refused(const json& r) {
        for (const char* cmd : {"set_zoom", "plugin:window|is_fullscreen", "webview_navigate"}) {
            EXPECT_EQ(r[cmd]["ok"], false) << cmd << " " << r.dump();
            EXPECT_EQ(r[cmd]["error"], std::string("Command ") + cmd + " not allowed") << r.dump();
        }
    }
};

TEST_F(Identity, SandboxedDocumentIsRefusedEveryCommand) {
    // The address is the configured site's; the document's origin is opaque.
    site.route("/", [](const Request&) {
        Response r{200, "text/html; charset=utf-8", page("Sandboxed", std::string("<script>") + kTryCommands + R"(
          addEventListener('load', async () => report('sandboxed', await tryAll()));
        </script>)")};
        // Without allow-same-origin the browser gives the document an opaque origin, although its
        // address is the site's. Scripts stay allowed so that the page can try the commands.
        r.headers["Content-Security-Policy"] = "sandbox allow-scripts";
        return r;
    });
    Program app(test_program("site"));
    json r = report(site, "sandboxed", app);
    // An opaque origin is written as the string "null", which is not a JSON null.
    EXPECT_EQ(r["origin"], "null");
    expect_all_refused(r);
}

TEST_F(Identity, SandboxedDocumentThatClaimsTheSiteOriginIsRefused) {
    // Every origin that page code can rewrite says the site's; the document's own stays opaque.
    site.route("/", [](const Request&) {
        // The claims are made before the commands are tried, and on the window, the document and
        // its prototype, so that a check made through any of these would read the site's origin.
        Response r{200, "text/html; charset=utf-8", page("Claiming", std::string("<script>") + R"(
          const claim = {get: () => 'http://127.0.0.1:47801', configurable: true};
          Object.defineProperty(window, 'origin', claim);
          Object.defineProperty(Document.prototype, 'origin', claim);
          Object.defineProperty(document, 'origin', claim);
        )" + kTryCommands + R"(
          addEventListener('load', async () => report('claiming', await tryAll()));
        </script>)")};
        r.headers["Content-Security-Policy"] = "sandbox allow-scripts";
        return r;
    });
    Program app(test_program("site"));
    json r = report(site, "claiming", app);
    // If the override had not worked, the refusals below would only repeat the test before this
    // one.
    ASSERT_EQ(r["origin"], "http://127.0.0.1:47801") << "the page could not make its claim";
    expect_all_refused(r);
}

// The frame may open popups but has no allow-popups-to-escape-sandbox, so the popup inherits the
// sandbox even though it is loaded from the site.
TEST_F(Identity, PopupOfASandboxedFrameIsRefusedEveryCommand) {
    site.page("/", page("Main", R"(<iframe sandbox="allow-scripts allow-popups" src="/frame"></iframe>)"));
    site.page("/frame", page("Frame", R"(<script>
      onClick(() => window.open('/popup', 'sandboxed', 'width=400,height=300'));
    </script>)"));
    site.page("/popup", page("Popup", std::string("<script>") + kTryCommands + R"(
      addEventListener('load', async () => report('popup', await tryAll()));
    </script>)"));
    Program app(test_program("site"));
    ASSERT_TRUE(x.click_when_shown(app.pid(), 100, 100)) << "the window never showed";  // in the frame
    json r = report(site, "popup", app);
    // Shows that the popup really is sandboxed; otherwise the refusals would have to come from
    // something else.
    EXPECT_EQ(r["origin"], "null") << "the popup took the sandbox of its opener";
    expect_all_refused(r);
}

// The page waits for the frame's message before it starts, so the two sets of calls do not mix.
// Its last call is an ordinary one, to see whether the channel still works after the bad ones.
TEST_F(Identity, OversizedAndDeepMessagesGetTheirOwnAnswer) {
    // From a refused frame and from the allowed page; the frame's go unread.
    constexpr const char* kDeep = "JSON.parse('['.repeat(300) + ']'.repeat(300))";
    // The expression is pasted into the scripts and gives an array nested 300 levels deep. The
    // large argument is 17 << 20, or 17,825,792, characters long.
    site.page("/", page("Main", std::string(R"(<iframe src="http://127.0.0.2:47802/frame"></iframe><script>
      addEventListener('message', async () => {
        const invoke = __VYRE_NATIVE__.core.invoke;
        const r = {};
        r.deep = await outcome(invoke('set_zoom', {percent: )") + kDeep + R"(}));
        r.large = await outcome(invoke('set_zoom', {percent: 'x'.repeat(17 << 20)}));
        r.array = await outcome(invoke('set_zoom', [150]));
        r.later = await outcome(invoke('set_zoom', {percent: 100}));
        report('top', r);
      });
    </script>)"));
    foreign.page("/frame", page("Frame", std::string(R"(<script>addEventListener('load', async () => {
        const invoke = __VYRE_IPC__.invoke;
        report('frame', {deep: await outcome(invoke('set_zoom', {percent: )") + kDeep + R"(})),
                         large: await outcome(invoke('set_zoom', {percent: 'x'.repeat(17 << 20)}))});
        parent.postMessage('done', '*');
      });
    </script>)"));
    Program app(test_program("site"));
    json frame = report(foreign, "frame", app);
    json refused = {{"ok", false}, {"error", "Command set_zoom not allowed"}};
    // The frame gets the plain refusal where the page below gets the nesting error, so its
    // arguments were not examined first.
    EXPECT_EQ(frame["deep"], refused);
    // The size is the exception: even the refused frame gets the size error, which shows that the
    // limit applies before the question of permission.
    EXPECT_EQ(frame["large"]["error"], "the arguments of set_zoom are too large") << "sent anyway";
    json top = report(site, "top", app);
    EXPECT_EQ(top["deep"]["error"], "the arguments of set_zoom are nested too deeply") << top.dump();
    EXPECT_EQ(top["large"]["error"], "the arguments of set_zoom are too large");
    EXPECT_EQ(top["array"], json({{"ok", false}, {"error", "the arguments of set_zoom are not an object"}}));
    // A normal command after the three bad ones must still be answered.
    EXPECT_EQ(top["later"]["ok"], true) << "the channel stopped answering";
    EXPECT_TRUE(app.running());
}

// U+1F600 takes two UTF-16 units in JavaScript. slice(0, 1) keeps the first and slice(1) the
// second, and neither is a character by itself.
TEST_F(Identity, HalfAnEmojiReachesTheCommandAsAReplacementCharacter) {
    // Started before the program, so that a server is there when the page sends its notification
    // on load.
    NotificationServer server;
    site.page("/", page("Main", R"(<script>
      addEventListener('load', () => {
        new Notification('Half ' + '\u{1F600}'.slice(0, 1), {body: 'tail ' + '\u{1F600}'.slice(1)});
      });
    </script>)"));
    Program app(test_program("site"));
    auto shown_note = server.wait_for_notify(20s);
    ASSERT_TRUE(shown_note) << app.standard_error();
    // EF BF BD is U+FFFD in UTF-8. The text around the broken half must arrive unchanged, at the
    // end of the summary and of the body alike.
    EXPECT_EQ(shown_note->summary, "Half \xEF\xBF\xBD");
    EXPECT_EQ(shown_note->body, "tail \xEF\xBF\xBD");
}

// The popup zooms itself to 200% and only then messages its opener, which measures its own width
// again. Both pages wait until they are shown before the first measurement, since a width taken
// earlier might not be final.
TEST_F(Identity, PopupHasItsOwnConfigurationLabelAndZoom) {
    site.page("/", page("Main", R"(<script>
      addEventListener('load', async () => {
        await shown();
        report('main', {popup: window.vyreConfig.page_popup ?? null, configured: 'url' in window.vyreConfig,
                        label: __VYRE_IPC__.metadata.currentWindow.label, width: innerWidth});
      });
      onClick(() => window.open('/popup', 'helper', 'width=420,height=300'));
      addEventListener('message', () => report('main-after', {width: innerWidth}));
    </script>)"));
    // early is read while the page is still being parsed, so the configuration has to be in place
    // before the first script and not just by load.
    site.page("/popup", page("Popup", R"(<script>
      const early = window.vyreConfig && window.vyreConfig.page_popup;
      addEventListener('load', async () => {
        await shown();
        const before = innerWidth;
        const zoom = await outcome(__VYRE_NATIVE__.core.invoke('set_zoom', {percent: 200}));
        await pause(300);
        report('popup', {early, label: __VYRE_IPC__.metadata.currentWindow.label, zoom, before, after: innerWidth});
        await pause(200);
        opener.postMessage('zoomed', '*');
      });
    </script>)"));
    Program app(test_program("site"));
    ASSERT_TRUE(x.click_when_shown(app.pid(), 600, 450)) << "the window never showed";
    json main = report(site, "main", app);
    // The main page has no page_popup, and the script turns the missing value into null so that
    // the key survives in the JSON.
    EXPECT_EQ(main["popup"], nullptr);
    EXPECT_EQ(main["configured"], true);
    EXPECT_EQ(main["label"], "vyre");
    json popup = report(site, "popup", app);
    EXPECT_EQ(popup["early"], true) << "the popup's first script did not see its own configuration";
    EXPECT_TRUE(popup["label"].is_string() && popup["label"].get<std::string>().starts_with("vyre-popup-"))
        << popup.dump() << app.standard_error();
    EXPECT_EQ(popup["zoom"]["ok"], true);
    // innerWidth is in CSS pixels, so at 200% the same window measures half: a popup 420 wide
    // would go to 210. The tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(popup["after"].get<double>(), popup["before"].get<double>() / 2, 2) << "the popup did not zoom";
    // Sent after the popup's zoom, so a zoom applied to the wrong view would show as a smaller
    // width here.
    EXPECT_EQ(report(site, "main-after", app)["width"], main["width"]) << "the opener zoomed instead";
}

TEST_F(Identity, PopupCloseClosesThePopupAndLeavesTheOpener) {
    site.page("/", page("Main", R"(<script>
      onClick(() => window.open('/popup', 'helper', 'width=420,height=300'));
    </script>)"));
    site.page("/popup", page("Popup", R"(<script>
      addEventListener('load', async () => {
        await shown();
        report('closing', {});
        await pause(300);
        __VYRE_NATIVE__.window.getCurrentWindow().close();
      });
    </script>)"));
    Program app(test_program("site"));
    ASSERT_TRUE(x.click_when_shown(app.pid(), 600, 450)) << "the window never showed";
    report(site, "closing", app);
    // The popup must be seen first. Otherwise the check for a single window would already hold
    // before it had opened.
    ASSERT_TRUE(wait_until([&] { return shown(app) == 2; }, 10s)) << "the popup never showed";
    EXPECT_TRUE(wait_until([&] { return x.app_windows(app.pid()).size() == 1; }, 10s)) << "the popup stayed";
    // Makes the [0] below valid, as the wait above only records a failure.
    ASSERT_EQ(x.app_windows(app.pid()).size(), 1u);
    // The popup asked for a width of 420, so 900 identifies the window that is left as the main
    // one.
    EXPECT_EQ(x.app_windows(app.pid())[0].width, 900) << "the opener closed";
    EXPECT_TRUE(app.running());
}

// The popup first repeats its opener's message and then sends one of its own. The repeat must not
// be shown, and a click on the popup's own message must reach the popup.
TEST_F(Identity, PopupNotificationsAreThePopups) {
    NotificationServer server;
    site.page("/", page("Main", R"(<script>
      addEventListener('load', () => new Notification('Same for both'));
      onClick(() => window.open('/popup', 'helper', 'width=420,height=300'));
    </script>)"));
    site.page("/popup", page("Popup", R"(<script>
      addEventListener('load', async () => {
        await shown();
        new Notification('Same for both');
        const own = new Notification('From the popup');
        own.onclick = async () => {
          // Focus comes from the X server, a moment after the click.
          for (let i = 0; i < 40 && !document.hasFocus(); ++i) await pause(50);
          report('clicked', {focused: document.hasFocus()});
        };
        report('sent', {});
      });
    </script>)"));
    Program app(test_program("site"));
    ASSERT_TRUE(x.click_when_shown(app.pid(), 600, 450)) << "the window never showed";
    report(site, "sent", app);
    // The opener's message is the first, so the second is the popup's own. If the repeat were
    // shown, it would come second and its summary would be "Same for both".
    auto own = server.wait_for_notify(10s, 2);
    ASSERT_TRUE(own) << app.standard_error();
    EXPECT_EQ(own->summary, "From the popup") << "the popup's copy of a message its opener showed was shown again";
    // Leaves time for a late third notification before the count is checked.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(server.notified().size(), 2u);

    // Stands for the user's click on the notification. The page then checks its focus up to 40
    // times, 50 ms apart, so it reports after about 2 seconds at the latest, focused or not.
    server.invoke(own->id);
    json clicked = report(site, "clicked", app);
    EXPECT_EQ(clicked["focused"], true) << "the click did not bring the popup forward";
}

// A blank window takes the origin of the document that opens it. The same script therefore gets
// two answers: allowed when the site's page wrote it, refused when the foreign frame did. The
// closing script tag is written in two parts, because the HTML parser would otherwise end the
// outer script there.
TEST_F(Identity, BlankPopupWrittenByItsOpenerIsItsOwn) {
    // One from the page, one from a foreign frame: each written, each asking.
    const char* write_popup = R"(
      const w = window.open('', NAME, 'width=300,height=200');
      w.document.write('<script>' +
        'const ipc = window.__VYRE_IPC__;' +
        'ipc.invoke("set_zoom", {percent: 100}).then(() => "ok", (e) => String(e)).then((zoom) => {' +
        '  opener.postMessage({name: NAME, zoom, popup: (window.vyreConfig || {}).page_popup ?? null}, "*");' +
        '  if (NAME === "own") ipc.invoke("plugin:window|close", {});' +
        '});' +
        '<' + '/script>');
      w.document.close();
    )";
    auto opening = [&](const char* name) {
        std::string s = write_popup;
        // Replaces each NAME with the quoted name, so NAME === "own" becomes "foreign" === "own"
        // in the frame's copy and that popup does not close itself. The loop ends because neither
        // name contains NAME.
        for (size_t at; (at = s.find("NAME")) != std::string::npos;) s.replace(at, 4, std::string("\"") + name + "\"");
        return s;
    };
    // The written popup sends its result to its opener, which passes it on as a report under the
    // popup's name.
    site.page("/", page("Main", R"(<iframe src="http://127.0.0.2:47802/frame"></iframe><script>
      addEventListener('message', (e) => { if (e.data && e.data.name) report(e.data.name, e.data); });
      onClick(() => {)" + opening("own") + R"(});
    </script>)"));
    foreign.page("/frame", page("Frame", R"(<script>
      addEventListener('message', (e) => { if (e.data && e.data.name) report(e.data.name, e.data); });
      onClick(() => {)" + opening("foreign") + R"(});
    </script>)"));
    Program app(test_program("site"));
    // The first click lands on the page beside the frame and the second inside it, so each opener
    // gets a click of its own.
    ASSERT_TRUE(x.click_when_shown(app.pid(), 600, 450)) << "the window never showed";
    ASSERT_TRUE(x.click_when_shown(app.pid(), 100, 100)) << "the window never showed";  // in the frame
    json own = report(site, "own", app);
    EXPECT_EQ(own["zoom"], "ok");
    EXPECT_EQ(own["popup"], true);
    json other = report(foreign, "foreign", app);
    EXPECT_EQ(other["zoom"], "Command set_zoom not allowed");
    // The one that closed itself went, and only it.
    EXPECT_TRUE(wait_until([&] { return x.app_windows(app.pid()).size() == 2; }, 10s));
    // Two remaining windows could also be the two popups, so the main one is looked for by its
    // width of 900.
    bool main_left = false;
    for (const auto& w : x.app_windows(app.pid())) main_left = main_left || w.width == 900;
    EXPECT_TRUE(main_left) << "the opener closed";
}

// Being allowed in a popup does not extend to what it embeds: a frame from the site itself is
// refused just like the foreign one.
TEST_F(Identity, FramesOfAPopupAreRefused) {
    site.page("/", page("Main", R"(<script>
      onClick(() => window.open('/popup', 'helper', 'width=420,height=300'));
    </script>)"));
    site.page("/popup", page("Popup", R"(
      <iframe src="/frame"></iframe><iframe src="http://127.0.0.2:47802/frame"></iframe>)"));
    // Both servers send the same document, so only the origin differs between the two frames.
    const std::string frame = page("Frame", std::string("<script>") + kTryCommands + R"(
      addEventListener('load', async () => report('frame', await tryAll()));
    </script>)");
    site.page("/frame", frame);
    foreign.page("/frame", frame);
    Program app(test_program("site"));
    ASSERT_TRUE(x.click_when_shown(app.pid(), 600, 450)) << "the window never showed";
    // Each frame reports to its own server, so the two reports can share a name without being
    // confused.
    for (HttpServer* from : {&site, &foreign}) expect_all_refused(report(*from, "frame", app));
}

}  // namespace
}  // namespace vyre::test
