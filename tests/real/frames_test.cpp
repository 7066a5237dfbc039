// What a frame of another site may do inside the configured page: nothing
// the user did not ask for with a click, nothing that outlasts the visit, and
// never put its own site in the window's place.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/raw_http_server.h"
#include "support/session.h"
#include "support/url_handler.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

// The page scripts spell this port and the next one as literals inside raw strings, so a change to
// either number has to be repeated there.
constexpr int kSitePort = 47801;     // tests/configs/site.json: new windows on
constexpr int kForeignPort = 47802;  // another origin on another loopback address

// The frame fills the top-left of the page; a click at 100, 100 of the window lands in it.
constexpr const char* kFramed =
    R"(<!doctype html><html><head><title>Site</title></head><body style="margin:0">
      <iframe src="http://127.0.0.2:47802/frame" style="width:400px;height:300px;border:0"></iframe>
    </body></html>)";

// kPageScript comes first because the test scripts call its helpers, such as report. The script
// runs in the head, before the body exists, so anything that touches document.body waits for load
// or a click. The body is as tall as the frame, so a click anywhere in the frame reaches the
// document.
std::string frame(const std::string& script) {
    return std::string("<!doctype html><html><head>") + kPageScript + "<script>" + script +
           R"(</script></head><body style="margin:0;height:100vh"></body></html>)";
}

// Each test starts its Program as a local variable, so the program is gone before these servers
// and the handler are destroyed.
class Frames : public ::testing::Test {
protected:
    // Declared before handler, which is constructed from it; members are built in this order and
    // destroyed in reverse.
    Session session;
    HttpServer site{kSitePort};
    // An origin includes the host, so the second loopback address already makes this another site,
    // whatever the port.
    HttpServer foreign{kForeignPort, "127.0.0.2"};
    X11 x;
    // The schemes a test may see handed to the desktop. Tests read the addresses in order of
    // arrival through got().
    UrlHandler handler{session, {"http", "https", "mailto", "tel"}};

    // Reports are accepted on both servers because the site's page and the frame each report to
    // their own. A test that needs another main page registers "/" again before it starts the
    // program.
    void SetUp() override {
        for (HttpServer* s : {&site, &foreign})
            accept_reports(*s);
        site.page("/", kFramed);
    }

    // nth counts the reports of one name from 1, so 2 waits for the second. The function returns
    // void because ASSERT_TRUE needs it; a failure here leaves only this function, and the test
    // body goes on.
    void wait_report(const std::string& name, Program& app, size_t nth = 1) {
        ASSERT_TRUE(foreign.wait_for_report(name, 20s, nth)) << "no report " << name << "\n" << app.standard_error();
    }

    void click_in_frame(Program& app) { ASSERT_TRUE(x.click_when_shown(app.pid(), 100, 100)); }
};

// The frame posts 20 requests at a time, cycling through three addresses: i = 0, 3, 6 and so on
// take the https link, the others mail and telephone. The tag in the address tells the burst sent
// on load from the one sent on the click.
TEST_F(Frames, PostedLinksOpenOnlyOnAClickAndOneForIt) {
    foreign.page("/frame", frame(R"(
      const flood = (tag) => {
        const urls = ['https://look-alike.example/' + tag, 'mailto:a@example.com?attach=/etc/passwd&subject=' + tag,
                      'tel:+44900123456'];
        for (let i = 0; i < 20; ++i)
          top.postMessage({type: 'vyre:frame-external-link', url: urls[i % urls.length]}, '*');
        report(tag);
      };
      addEventListener('load', () => flood('unasked'));
      addEventListener('click', () => flood('clicked'));
    )"));
    Program app(test_program("site"));
    wait_report("unasked", app);
    // The report shows only that the messages were posted. The pause gives a wrongly opened
    // address time to reach the handler before its list is checked.
    std::this_thread::sleep_for(1s);
    // The text after << is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(handler.got().empty()) << "a frame's word opened " << handler.got().front();

    click_in_frame(app);
    wait_report("clicked", app);
    ASSERT_TRUE(wait_until([&] { return !handler.got().empty(); }, 10s)) << "the click opened nothing";
    // The wait above ends with the first address, so this pause lets any of the other 19 requests
    // of the burst show up too.
    std::this_thread::sleep_for(1500ms);
    // The whole list is compared: one entry, and it is the first of the burst, since i = 0 picks
    // the https address.
    EXPECT_EQ(handler.got(), std::vector<std::string>{"https://look-alike.example/clicked"});
}

// Two spellings are tried, attach and Attachment, one before the subject and one after it, so both
// the letter case and the position in the query matter.
TEST_F(Frames, MailFromAFrameGoesWithoutAttachments) {
    foreign.page("/frame", frame(R"(
      addEventListener('click', () => {
        top.postMessage({type: 'vyre:frame-external-link',
                         url: 'mailto:a@example.com?attach=/etc/passwd&subject=Hi&Attachment=/etc/shadow'}, '*');
        report('clicked');
      });
    )"));
    Program app(test_program("site"));
    click_in_frame(app);
    ASSERT_TRUE(wait_until([&] { return !handler.got().empty(); }, 10s)) << app.standard_error();
    // With attach gone the subject becomes the first field, so its separator has to change from &
    // to ?. The address and the subject survive, which shows that the link is trimmed and not
    // dropped.
    EXPECT_EQ(handler.got(), std::vector<std::string>{"mailto:a@example.com?subject=Hi"});
}

// The two calls use different window names, so the second cannot simply reuse a window made by the
// first.
TEST_F(Frames, WindowOpenNeedsAClick) {
    foreign.page("/frame", frame(R"(
      // The configured site's own address: a frame's other ones go to the browser.
      addEventListener('load', () => report('unasked', {got: !!window.open('http://127.0.0.1:47801/pop', 'name')}));
      addEventListener('click', () =>
        report('clicked', {got: !!window.open('http://127.0.0.1:47801/pop', 'other', 'width=300,height=200')}));
    )"));
    site.page("/pop", "<!doctype html><title>Popup</title>");
    Program app(test_program("site"));
    wait_report("unasked", app);
    std::this_thread::sleep_for(1s);
    // Two separate signs that nothing happened: no second window exists, even an unshown one, and
    // the popup's address was never requested.
    EXPECT_EQ(x.app_windows(app.pid()).size(), 1u) << "a window opened without a click";
    EXPECT_EQ(site.count("/pop"), 0u);

    click_in_frame(app);
    wait_report("clicked", app);
    EXPECT_TRUE(wait_until([&] { return x.app_windows(app.pid()).size() == 2; }, 10s)) << "the click opened none";
}

// Both window.open calls run in one click handler, the refused one first, so any trace it leaves
// would show in the popup that follows.
TEST_F(Frames, ARefusedPopupIsNeverBuilt) {
    // Without new windows a popup needs both sides of its size: the one that
    // gives a width alone gets null and takes no window number.
    foreign.page("/frame", frame(R"(
      addEventListener('click', () => {
        const refused = window.open('http://127.0.0.1:47801/pop?refused', 'x', 'width=300');
        const sized = window.open('http://127.0.0.1:47801/pop?sized', 'y', 'width=300,height=200');
        report('clicked', {refused: refused === null, sized: !!sized});
      });
    )"));
    // The popup reports its label and its query. The query tells which of the two requests built
    // the page, since both use the path /pop.
    site.page("/pop", std::string("<!doctype html><html><head>") + kPageScript + R"(</head><body><script>
      report('popup', {label: __VYRE_IPC__.metadata.currentWindow.label, address: location.search});
    </script></body></html>)");
    // This configuration has new windows off, unlike "site", so only the requested size decides
    // whether a popup is made.
    Program app(test_program("single_window"));
    click_in_frame(app);
    wait_report("clicked", app);
    json clicked = *foreign.wait_for_report("clicked", 1s);
    EXPECT_EQ(clicked["refused"], true) << clicked.dump();
    EXPECT_EQ(clicked["sized"], true) << clicked.dump();
    auto popup = site.wait_for_report("popup", 20s);
    ASSERT_TRUE(popup) << app.standard_error();
    // Numbers are handed out in order, so a refused request that had used one up would make this
    // label vyre-popup-2.
    EXPECT_EQ((*popup)["label"], "vyre-popup-1") << "the refused request took a number";
    EXPECT_EQ((*popup)["address"], "?sized");
    // The count is for the path without its query, so a fetch of /pop?refused would raise it to 2.
    EXPECT_EQ(site.count("/pop"), 1u);
    EXPECT_TRUE(wait_until([&] { return x.app_windows(app.pid()).size() == 2; }, 10s));
}

// The frame starts downloads in two ways, a link to a data address and a nested frame whose answer
// is an attachment. The nested frame is tried both on load and on the click; the link is tried on
// load alone.
TEST_F(Frames, DownloadsNeedAClick) {
    fs::create_directories(session.home() / "config");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program starts and looks up the download folder.
    std::ofstream(session.home() / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
    const fs::path folder = session.home() / "Fetched";
    // The header makes the answer a download instead of a page, and its filename decides the saved
    // name: pushed.bin for both tags.
    foreign.route("/attachment", [](const Request&) {
        Response r{200, "application/octet-stream", "attached"};
        r.headers["Content-Disposition"] = "attachment; filename=\"pushed.bin\"";
        return r;
    });
    foreign.page("/frame", frame(R"(
      const fetchBoth = (tag) => {
        if (tag === 'unasked') {  // the engine keeps this one from a frame even after a click
          const a = document.createElement('a');
          a.href = 'data:application/octet-stream,' + tag;
          a.download = tag + '.bin';
          document.body.append(a);
          a.click();
        }
        const f = document.createElement('iframe');
        f.src = '/attachment?' + tag;
        f.hidden = true;  // not in the way of the next click
        document.body.append(f);
        report(tag);
      };
      addEventListener('load', () => fetchBoth('unasked'));
      addEventListener('click', () => fetchBoth('clicked'));
    )"));
    Program app(test_program("site"));
    wait_report("unasked", app);
    std::this_thread::sleep_for(2s);
    // All names are collected because the two ways would leave different files: unasked.bin from
    // the link, pushed.bin from the attachment.
    std::vector<std::string> saved;
    // The folder need not exist when nothing was saved, and directory_iterator throws on a missing
    // directory.
    if (fs::exists(folder))
        for (const auto& e : fs::directory_iterator(folder)) saved.push_back(e.path().filename().string());
    EXPECT_TRUE(saved.empty()) << "saved without a click: " << saved.front();

    click_in_frame(app);
    // The folder was checked to be empty just before, so this file comes from the click. On
    // failure the request count helps tell a download that was never asked for from one that was
    // fetched but not saved.
    EXPECT_TRUE(wait_until([&] { return fs::exists(folder / "pushed.bin"); }, 15s))
        << foreign.count("/attachment") << " " << app.standard_error();
}

// The configured page at `path`, with the frame of another site at the top
// left; it reports its own address when the frame asks.
std::string framing(const std::string& path, const std::string& frame_query = "") {
    // frame_query is appended to the frame's address and lets one /frame script act differently on
    // each page. The path in the 'site' report tells apart the pages that are loaded one after
    // another.
    return test_page(R"(<iframe src="http://127.0.0.2:47802/frame)" + frame_query +
                         R"(" style="position:absolute;left:0;top:0;width:400px;height:300px;border:0"></iframe>
      <script>
        report('site', {path: ')" + path + R"('});
        addEventListener('message', (e) => { if (e.data === 'where') report('where', {href: location.href}); });
      </script>)",
                     "Site", "<style>body{margin:0}</style>");
}

// A frame of another site may not send the window off the site: the address
// goes to the browser, as a click on a link to it would, and the window
// keeps its page, also when that address does not answer.
TEST_F(Frames, SendingTheWindowOffTheSiteOpensTheBrowserInstead) {
    RawHttpServer silent{"127.0.0.2"};  // closes every connection unanswered
    // An empty reply stands for a server that accepts the connection and then says nothing.
    silent.on("/down", [](const RawRequest&) { return RawReply{}; });
    site.page("/", framing("/"));
    // The click counter walks through the list: click 1 goes to /away, click 2 to the silent
    // server, and at click 3 the list has run out, so the frame asks the main page where it is.
    foreign.page("/frame", frame(R"(
      const sent = ['http://127.0.0.2:47802/away?from=frame', ')" + silent.url("/down") + R"('];
      let clicks = 0;
      addEventListener('load', () => report('ready'));
      // Nothing reports after a navigation: a navigation that is let through
      // stops what the page is still fetching, also when it is dropped later.
      addEventListener('click', () => {
        const to = sent[clicks++];
        if (to) top.location = to;
        else top.postMessage('where', '*');
      });
    )"));
    // This page reports as soon as it runs, so the lack of an 'away' report later shows that it
    // was not loaded.
    foreign.page("/away", frame("report('away');"));
    // Read only after the inner block has ended the program, so that what it leaves behind on exit
    // is what gets checked.
    const fs::path last = session.app_data_dir() / "last-url.txt";
    {
        Program app(test_program("site"));
        wait_report("ready", app);
        click_in_frame(app);
        ASSERT_TRUE(wait_until([&] { return handler.got().size() == 1; }, 20s)) << app.standard_error();
        EXPECT_EQ(handler.got(), std::vector<std::string>{"http://127.0.0.2:47802/away?from=frame"});

        // An address whose server does not answer: the browser's to tell.
        unsigned long window = x.wait_for_shown_app_window(app.pid(), 10s);
        // Clicks must come one at a time: each moves the frame's counter on, and the wait that
        // follows makes sure the address has reached the handler before the next click.
        x.click(window, 100, 100);
        ASSERT_TRUE(wait_until([&] { return handler.got().size() == 2; }, 20s)) << app.standard_error();
        EXPECT_EQ(handler.got().back(), silent.url("/down"));

        // The page the window showed is still there, with its frame.
        x.click(window, 100, 100);
        auto where = site.wait_for_report("where", 20s);
        ASSERT_TRUE(where) << "the site's page is gone\n" << app.standard_error();
        EXPECT_EQ((*where)["href"], site.url("/"));
        // No waiting is needed: the third click has been answered by now, long after the first one
        // tried to go to /away.
        EXPECT_FALSE(foreign.wait_for_report("away", 0ms)) << "the foreign page showed";
        // One request for "/" means that the page that answered is the first one still running,
        // not a second load of the same address.
        EXPECT_EQ(site.count("/"), 1u);
        app.terminate();
        ASSERT_EQ(app.wait_exit(10s), 0) << app.standard_error();
    }
    std::ifstream in(last);
    // The address kept for the next start is the site's, although the frame asked for two others
    // during this run.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), site.url("/"));
}

// What stays in the window: the site itself, and a sign-in page, wherever
// the frame sends the window to them.
TEST_F(Frames, AFrameStillSendsTheWindowToTheSiteOrASignInPage) {
    // The frame's query picks the target. On "/" it is ?to=site, so the click leads to /next;
    // there it is ?to=sign-in, so the next click leads to /login.
    site.page("/", framing("/", "?to=site"));
    site.page("/next", framing("/next", "?to=sign-in"));
    foreign.page("/frame", frame(R"(
      addEventListener('load', () => report('ready'));
      addEventListener('click', () => {
        top.location = location.search === '?to=site' ? 'http://127.0.0.1:47801/next'
                                                      : 'http://127.0.0.2:47802/login?client_id=vyre';
      });
    )"));
    // Reporting whether window is top tells a sign-in page that took over the whole window from
    // one that loaded inside the frame.
    foreign.page("/login", frame("report('sign-in', {href: location.href, top: window === top});"));
    Program app(test_program("site"));
    wait_report("ready", app);
    click_in_frame(app);
    // The first 'site' report came from "/", so the second is the one /next sends.
    auto next = site.wait_for_report("site", 20s, 2);
    ASSERT_TRUE(next) << "the site's page did not load\n" << app.standard_error();
    EXPECT_EQ((*next)["path"], "/next");

    // The frame in /next is a new document. Without this wait the click could land before its
    // listener exists.
    wait_report("ready", app, 2);
    unsigned long window = x.wait_for_shown_app_window(app.pid(), 10s);
    x.click(window, 100, 100);
    auto signed_in = foreign.wait_for_report("sign-in", 20s);
    ASSERT_TRUE(signed_in) << "the sign-in page did not load\n" << app.standard_error();
    EXPECT_EQ((*signed_in)["href"], "http://127.0.0.2:47802/login?client_id=vyre");
    EXPECT_EQ((*signed_in)["top"], true);
    // Both addresses stayed in the window, so none was also handed to the browser.
    EXPECT_TRUE(handler.got().empty()) << handler.got().front();
}

// A frame opens a blank window of its own, keeps what the program gave that
// window's document, and sends the window to the site: what it kept speaks
// for nobody, and the window's own channel does not speak for the site.
constexpr const char* kKeptChannels = R"(
  const SITE = 'http://127.0.0.1:47801';
  const crossed = (w) => { try { void w.document.body; return false; } catch (_) { return true; } };
  const passkeyGet = JSON.stringify({id: 7, kind: 'get', userActive: true, publicKey: {challenge: 'AAAA'}});
  // A refusal may come as a rejection or, from a document its frame has left, thrown at once.
  const settle = async (call) => {
    const started = performance.now();
    let r;
    try {
      r = await outcome(call());
    } catch (e) {
      r = {ok: false, error: String(e), thrown: true};
    }
    r.ms = Math.round(performance.now() - started);
    return r;
  };
  const tryChannel = async (ipc) => {
    if (!ipc || typeof ipc.invoke !== 'function') return {channel: ipc === undefined ? 'undefined' : typeof ipc};
    return {
      open: await settle(() => ipc.invoke('plugin:opener|open_url', {url: 'http://127.0.0.2:47802/opened'})),
      download: await settle(() => ipc.invoke('download_file', {url: SITE + '/file.bin'})),
      passkey: await settle(() => ipc.postMessage('vyrePasskey', passkeyGet)),
      available: await settle(() => ipc.postMessage('vyrePasskey', '{"kind":"available"}')),
      label: ipc.metadata.currentWindow.label,
    };
  };
  // The window's own document, before it leaves: the frame's origin, a main frame.
  const ownDocument = async (w) => ({
    passkey: await outcome(w.__VYRE_IPC__.postMessage('vyrePasskey', passkeyGet).then(JSON.parse)),
    available: await outcome(w.__VYRE_IPC__.postMessage('vyrePasskey', '{"kind":"available"}').then(JSON.parse)),
  });
  const attack = async (w, navigate) => {
    const kept = {
      getter: Object.getOwnPropertyDescriptor(w, '__VYRE_IPC__').get,
      lookup: w.__lookupGetter__('__VYRE_IPC__'),
      config: Object.getOwnPropertyDescriptor(w, 'vyreConfig')?.get,
    };
    const own = await ownDocument(w);  // reads the window's channel: from now on a plain property
    const object = w.__VYRE_IPC__;
    navigate(w, SITE + '/plain.html');
    while (!crossed(w)) await pause(20);
    const r = {own};
    r.getter = await tryChannel(kept.getter.call(w));
    r.lookup = await tryChannel(kept.lookup.call(w));
    r.object = await tryChannel(object);
    r.config = kept.config ? typeof kept.config.call(w) : 'none';
    w.close();
    return r;
  };
  const ways = [['assign', (w, url) => { w.location = url; }], ['replace', (w, url) => w.location.replace(url)]];
  const next = (i) => onClick(() => {
    const w = window.open('about:blank');
    attack(w, ways[i][1]).then((r) => {
      report(ways[i][0], r);
      if (i + 1 < ways.length) next(i + 1);
    }, (e) => report(ways[i][0], {failed: String(e)}));
  });
  next(0);
)";

// For each way of leaving, the script takes the accessors of the blank window's channel and
// configuration, uses the channel once, sends the window to the site and waits until reading its
// document throws. Then it tries what it kept. The tests on the C++ side check both the answers
// and that no command had an effect.
TEST_F(Frames, WhatADocumentKeptSpeaksForNoOtherDocument) {
    foreign.page("/frame", frame(kKeptChannels));
    site.page("/plain.html", test_page("<p>plain</p>", "Plain"));
    site.page("/file.bin", "data");
    Program app(test_program("site"));
    // The names match the script's list of ways: setting location, then location.replace. The
    // script listens for the next click only after it has closed the window and reported, so the
    // order here must stay the same.
    for (const char* way : {"assign", "replace"}) {
        // Only the main window shows before each click, so the click lands in the frame.
        ASSERT_TRUE(wait_until([&] { return x.app_windows(app.pid()).size() == 1; }, 20s)) << app.standard_error();
        click_in_frame(app);
        auto r = foreign.wait_for_report(way, 30s);
        ASSERT_TRUE(r) << way << "\n" << app.standard_error();
        SCOPED_TRACE(std::string(way) + " " + r->dump());
        // 'failed' is reported when the script itself broke off, in which case the fields checked
        // below do not exist.
        ASSERT_FALSE(r->contains("failed"));
        // The blank window's own document is the frame's origin: no passkeys here.
        EXPECT_EQ((*r)["own"]["passkey"]["value"]["error"], "NotAllowedError");
        EXPECT_EQ((*r)["own"]["available"]["value"]["available"], false);
        // The accessors kept from the blank document give nothing for the site's.
        EXPECT_EQ((*r)["getter"], json({{"channel", "undefined"}}));
        EXPECT_EQ((*r)["lookup"], json({{"channel", "undefined"}}));
        // Both 'undefined' and 'none' are accepted, for an accessor that gives nothing and for one
        // that was not there. Only a live configuration object fails.
        EXPECT_NE((*r)["config"], "object");
        // The channel object kept is refused at once, every call.
        const json& object = (*r)["object"];
        EXPECT_EQ(object["open"]["error"], "Command plugin:opener|open_url not allowed");
        EXPECT_EQ(object["download"]["error"], "Command download_file not allowed");
        EXPECT_EQ(object["passkey"]["ok"], false);
        EXPECT_EQ(object["available"]["ok"], false);
        EXPECT_TRUE(object["label"].is_null());
        // The limit tells a prompt refusal from a call that hangs until something gives up on it
        // or waits for an answer from the user.
        for (const char* call : {"open", "download", "passkey", "available"})
            EXPECT_LT(object[call]["ms"].get<int>(), 1000) << call;
    }
    // An error text alone does not prove that nothing was done, so the effects are checked too: no
    // address opened, no file requested, no passkey dialog. These cover both rounds.
    EXPECT_TRUE(handler.got().empty()) << handler.got().front();
    EXPECT_EQ(site.count("/file.bin"), 0u) << "a download started";
    EXPECT_TRUE(x.dialogs(app.pid()).empty()) << "a dialog showed";
    EXPECT_TRUE(app.running());
}

}  // namespace
}  // namespace vyre::test
