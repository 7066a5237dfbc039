// Installed extensions in the program: their own scheme serves their files
// and nothing outside, content scripts run in a world of their own, the
// background and content scripts talk, storage lasts, and a broken
// extension harms no other.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/utsname.h>

#include <filesystem>
#include <fstream>

#include "support/extension_test.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

using Extensions = ExtensionTest;

// Runs the test program on a local site with fixture extensions installed and compares what pages
// and extension scripts tell of it. Extensions and pages are put in place before a program starts.
// Results come back as named JSON reports, which the test waits for, and as lines on the program's
// standard error. A content script's world is closed to the page's own script, but both see the
// same DOM, so several content scripts leave their findings in attributes of the document element,
// and the page reads or polls these and reports them.
TEST_F(Extensions, SchemeServesTheExtensionsFilesAndNothingOutside) {
    fs::path folder = install("files");
    // The secret lies right beside the extension's folder, one ".." away, so a path that got out
    // would find a real file and not a 404 by chance.
    std::ofstream(extensions() / "secret.txt") << "outside";
    // The link's own path is inside the folder; only following it shows that it leads out.
    fs::create_symlink(extensions() / "secret.txt", folder / "link.txt");
    site.page("/", test_page("<p>site</p>"));
    Program app(test_program("site"));

    json r = report("files", app);
    EXPECT_EQ(r["origin"], "webkit-extension://files") << r.dump();
    EXPECT_EQ(r["hello.txt"], json({{"status", 200}, {"type", "text/plain"}, {"body", "hello"}})) << r.dump();
    EXPECT_EQ(r["page.html"]["type"], "text/html") << r.dump();
    // "..%2f" and "%2e%2e%2f" reach the scheme encoded; "%2e%2e/" the
    // engine folds into the extension's root; a link leads outside.
    for (const char* refused : {"..%2fsecret.txt", "%2e%2e%2fsecret.txt", "%2e%2e/secret.txt",
                                "%252e%252e%252fsecret.txt", "link.txt", "missing.txt"}) {
        // secret.txt exists and missing.txt does not, yet both have to answer alike, so that a 404
        // does not tell what lies outside.
        EXPECT_EQ(r[refused]["status"], 404) << refused << " " << r.dump();
        EXPECT_EQ(r[refused]["body"], "") << refused << " " << r.dump();
    }
}

TEST_F(Extensions, WebPagesGetOnlyTheFilesTheExtensionListsForThem) {
    install("shelf");
    // A page learns little of a refused script or image beyond load or error, so the probes report
    // that, and `typeof` of a global tells whether the script also ran.
    site.page("/", test_page(R"(<script>
        addEventListener('load', async () => {
          const base = 'webkit-extension://shelf/';
          const r = {};
          for (const p of ['manifest.json', 'background.js', 'private.txt', 'elsewhere.js', 'missing.js',
                           'shared/listed.js', 'shared/%2e%2e/private.txt'])
            r[p] = await probe('script', base + p);
          r.sharedRan = typeof shelfShared;
          r.elsewhereRan = typeof shelfElsewhere;
          r.badge = await probe('img', base + 'shared/badge.svg');
          r.options = await framed(base + 'options.html');
          report('probes', r);
        });
      </script>)"));
    Program app(test_program("site"));

    json r = report("probes", app);
    // Unlisted, listed for another site, or missing: all alike.
    for (const char* refused : {"manifest.json", "background.js", "private.txt", "elsewhere.js", "missing.js",
                                "shared/%2e%2e/private.txt"})
        EXPECT_EQ(r[refused], "error") << refused << " " << r.dump();
    EXPECT_EQ(r["elsewhereRan"], "undefined") << r.dump();
    // Two probed paths begin with the shared folder; only the one that stays inside it loads.
    EXPECT_EQ(r["shared/listed.js"], "loaded") << r.dump();
    // The listed script left a boolean global in the page, so it ran there and was not merely
    // fetched.
    EXPECT_EQ(r["sharedRan"], "boolean") << r.dump();
    EXPECT_EQ(r["badge"], "loaded") << r.dump();
    EXPECT_EQ(r["options"], 0) << "the options page framed into the site\n" << r.dump();
    // The extension's own background still loads its script and reads the
    // file that pages are refused.
    EXPECT_EQ(report("shelf-background", app), json({{"status", 200}, {"body", "kept\n"}}));
}

TEST_F(Extensions, ContentScriptsRunInTheirOwnWorld) {
    install("content");
    // The page's script reads data-start before it sets its own global, and notes the API names
    // with `typeof`, which does not throw on a name that is not there. The end marks are read at
    // load, when the page and its frame have both been parsed.
    site.page("/", test_page(R"(<iframe id="f" src="/frame"></iframe>
      <script>
        const start = document.documentElement.getAttribute('data-start');
        window.pageGlobal = 'page';
        const seen = {start, secret: typeof window.vyreContentSecret, browser: typeof browser,
                      chrome: typeof chrome, post: typeof __vyreExtensionPost};
        addEventListener('load', () => report('content', {...seen,
          end: document.documentElement.getAttribute('data-end'),
          frameEnd: document.getElementById('f').contentDocument.documentElement.getAttribute('data-end')}));
      </script>)"));
    site.page("/frame", "<!doctype html><p>frame</p>");
    site.page("/skipped", test_page(R"(<script>
        addEventListener('load', () => report('skipped', {start: document.documentElement.getAttribute('data-start'),
                                                          end: document.documentElement.getAttribute('data-end')}));
      </script>)"));
    Program app(test_program("site"));

    json r = report("content", app);
    // The start script ran first (the page's global was not there yet) and
    // had the API; the page sees none of its world.
    EXPECT_EQ(r["start"], "content undefined") << r.dump();
    EXPECT_EQ(r["secret"], "undefined") << r.dump();
    EXPECT_EQ(r["browser"], "undefined") << r.dump();
    EXPECT_EQ(r["chrome"], "undefined") << r.dump();
    EXPECT_EQ(r["post"], "undefined") << r.dump();
    // The end script wrote the path of the document it ran in, "/" in the page and "/frame" in its
    // frame, so it ran once for each with its own location.
    EXPECT_EQ(r["end"], "/") << r.dump();
    EXPECT_EQ(r["frameEnd"], "/frame") << r.dump();
}

// Frames with no address of their own: about:blank, a srcdoc, a blob; each
// says the address the content script saw in it, or null. By the page's
// load every frame has reached its document end.
constexpr const char* kBlankFramesPage = R"(
  <iframe id="blank" src="about:blank"></iframe>
  <iframe id="srcdoc" srcdoc="<p>srcdoc</p>"></iframe>
  <iframe id="same" src="/frame"></iframe>
  <iframe id="excluded" src="/excluded"></iframe>
  <script>
    const blob = document.createElement('iframe');
    blob.id = 'blob';
    blob.src = URL.createObjectURL(new Blob(['<p>blob</p>'], {type: 'text/html'}));
    document.body.append(blob);
    const mark = (frame) => frame.contentDocument.documentElement.getAttribute('data-content');
    addEventListener('load', () => {
      const seen = {top: document.documentElement.getAttribute('data-content')};
      for (const id of ['blank', 'srcdoc', 'same', 'excluded', 'blob']) seen[id] = mark(document.getElementById(id));
      seen.inExcluded = mark(document.getElementById('excluded').contentDocument.querySelector('iframe'));
      report('frames', seen);
    });
  </script>)";

TEST_F(Extensions, ContentScriptsSkipBlankFramesUnlessAsked) {
    // `seen` holds what each frame was marked with; null means that no content script ran there.
    // In the first case the script runs in /excluded but not in the blank frame inside it, as
    // blank frames were not asked for. In the second they were, but /excluded itself is left out,
    // so its blank child has no matching parent and stays null too.
    struct Case {
        const char* extension;
        json seen;
    } cases[] = {
        // <all_urls> in every frame: only frames with an address of their own.
        {"blank-frames",
         {{"top", "http://127.0.0.1:47801/"}, {"blank", nullptr}, {"srcdoc", nullptr},
          {"same", "http://127.0.0.1:47801/frame"}, {"excluded", "http://127.0.0.1:47801/excluded"},
          {"blob", nullptr}, {"inExcluded", nullptr}}},
        // match_about_blank: blank frames whose parent matches, never a blob.
        {"blank-frames-allowed",
         {{"top", "http://127.0.0.1:47801/"}, {"blank", "about:blank"}, {"srcdoc", "about:srcdoc"},
          {"same", "http://127.0.0.1:47801/frame"}, {"excluded", nullptr}, {"blob", nullptr},
          {"inExcluded", nullptr}}},
    };
    // The site keeps the reports of both runs, so the second case has to wait for the second
    // "frames" report, or it would read the first one again.
    size_t run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // The extension of the case before is still installed; left there, its content script
        // would mark the frames as well.
        fs::remove_all(extensions());
        install(c.extension);
        site.page("/", test_page(kBlankFramesPage));
        site.page("/frame", "<!doctype html><p>frame</p>");
        site.page("/excluded", "<!doctype html><iframe src=\"about:blank\"></iframe>");
        Program app(test_program("site"));
        EXPECT_EQ(report("frames", app, ++run), c.seen) << app.standard_error();
        app.terminate();
    }
}

TEST_F(Extensions, ContentScriptAndBackgroundExchangeMessages) {
    install("messages");
    // The page cannot hear extension messages, so it polls for the attribute the content script
    // writes: 200 tries of 50 ms, about ten seconds, after which it reports null and the test
    // fails with a result to show.
    site.page("/", test_page(R"(<script>
        addEventListener('load', async () => {
          let reply = null;
          for (let i = 0; i < 200 && !reply; ++i) {
            reply = document.documentElement.getAttribute('data-reply');
            if (!reply) await pause(50);
          }
          report('reply', {reply});
        });
      </script>)"));
    Program app(test_program("site"));

    json r = report("reply", app);
    // The reply is JSON text inside the report, so it is compared with dumped text. The library
    // sorts an object's keys, giving pong, senderId, tab without spaces, and the script's text has
    // to have that same order.
    EXPECT_EQ(r["reply"], json({{"pong", "/"}, {"tab", "number"}, {"senderId", "messages"}}).dump()) << r.dump();
    // The other direction: the background sends to the tab and the content script answers.
    json answer = report("tab-answer", app);
    EXPECT_EQ(answer, json({{"echo", "from the background"}, {"fromExtension", "messages"}})) << answer.dump();
}

// A content script that kept a frame's channel cannot speak for the frame's next document.
TEST_F(Extensions, AChannelKeptFromADocumentIsRefusedAfterIt) {
    install("kept-channel");
    site.page("/", test_page("<iframe src='/first'></iframe>"));
    site.page("/first", test_page("<p>first</p>"));
    site.page("/second", test_page("<p>second</p>"));
    Program app(test_program("site"));
    json r = report("kept-channel", app);
    // Three steps: the channel answers while its document is in the frame, the same channel is
    // refused once another document has taken its place, and the new document's own channel
    // answers. The last shows that the refusal is for the kept channel and not for the frame.
    EXPECT_EQ(r["before"], json({{"answered", true}, {"error", ""}})) << r.dump();
    EXPECT_EQ(r["after"], json({{"answered", false}, {"error", "[Vyre] the message is not allowed"}})) << r.dump();
    EXPECT_EQ(r["fresh"], json({{"answered", true}, {"error", ""}})) << r.dump();
}

// What the program tells of a content script's sender: its frame's origin
// ("null" in a sandbox) and whether it is the top frame.
TEST_F(Extensions, ASendersOriginAndFrameAreItsOwn) {
    install("senders");
    site.page("/", test_page(R"(<iframe src="/frame"></iframe>
      <iframe sandbox="allow-scripts" src="/sandboxed"></iframe>)"));
    site.page("/frame", "<!doctype html><p>frame</p>");
    site.page("/sandboxed", "<!doctype html><p>sandboxed</p>");
    Program app(test_program("site"));
    // Frames below the top share the id -1 and have no url; the top frame has id 0 and its url.
    const json own = {{"origin", "http://127.0.0.1:47801"}, {"frameId", -1}, {"hasUrl", false}};
    // A sandbox without allow-same-origin gives the document an opaque origin, which is written as
    // the string "null" and is not a JSON null.
    const json sandboxed = {{"origin", "null"}, {"frameId", -1}, {"hasUrl", false}};
    const json top = {{"origin", "http://127.0.0.1:47801"}, {"frameId", 0}, {"hasUrl", true}};
    // One object keyed by path, compared whole, so a sender too many fails as well as one that is
    // absent.
    EXPECT_EQ(report("senders", app), json({{"/", top}, {"/frame", own}, {"/sandboxed", sandboxed}}));
}

TEST_F(Extensions, StorageLastsFromOneRunToTheNext) {
    install("counter");
    site.page("/", test_page("<p>site</p>"));
    {
        // The first run is ended and waited for inside this scope, so that the second starts with
        // no other instance alive.
        Program app(test_program("site"));
        json first = report("count", app);
        EXPECT_EQ(first["count"], 1) << first.dump();
        // The change has a new value and no old one, because nothing was stored under the key
        // before.
        EXPECT_EQ(first["change"], json({{"changes", {{"count", {{"newValue", 1}}}}}, {"area", "local"}}))
            << first.dump();
        EXPECT_EQ(report("installed", app), json({{"reason", "install"}}));
        app.terminate();
        ASSERT_TRUE(app.wait_exit(10s));
    }
    fs::path stored = session.app_data_dir() / "extension-storage" / "counter.local.json";
    // Masked to the permission bits: 0600 for the file and 0700 for its folder, so other users can
    // neither read the storage nor list it.
    EXPECT_EQ(fs::status(stored).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(stored.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    Program again(test_program("site"));
    // Reports are counted over both runs, so 2 picks the second run's. It adds one to the stored
    // 1; storage that did not last would give 1 again.
    json second = report("count", again, 2);
    EXPECT_EQ(second["count"], 2) << second.dump();
}

TEST_F(Extensions, BrokenExtensionIsLoggedAndTheOthersWork) {
    // Of the three, counter is the sound one: its count shows that an unreadable manifest folder
    // and a refused background page do not stop the rest.
    install("broken");
    install("counter");
    install("stray-background");
    // Polls for up to 100 tries of 50 ms, about five seconds. It compares with null, so any text
    // the content script writes, even none, ends the wait.
    site.page("/", test_page(R"(<script>
        addEventListener('load', async () => {
          let reply = null;
          for (let i = 0; i < 100 && reply === null; ++i) {
            reply = document.documentElement.getAttribute('data-stray');
            if (reply === null) await pause(50);
          }
          report('stray', {reply});
        });
      </script>)"));
    Program app(test_program("site"));

    json r = report("count", app);
    EXPECT_EQ(r["count"], 1) << r.dump();
    // A background page outside its extension is refused, and its content
    // script's message is still answered: nobody receives it.
    EXPECT_EQ(report("stray", app)["reply"],
              "error Error: Could not establish connection. Receiving end does not exist.");
    // Only the start of each line is sought, as the reason after the colon can vary. The lines are
    // waited for because standard error and the reports arrive independently.
    for (const char* line : {"[Vyre] Could not read the extension broken: ",
                             "[Vyre] Could not load the background page of the extension stray-background: "})
        EXPECT_TRUE(wait_until([&] { return app.standard_error().find(line) != std::string::npos; }, 5s))
            << line << "\n" << app.standard_error();
}

// Counts finds that do not overlap, going on after each one: "aa" is in "aaaa" twice, at 0 and 2.
// `part` must not be empty, or the search would not move forward.
size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The machine's architecture as extensions name it, where the test knows it.
std::string expected_arch() {
    struct utsname name {};
    uname(&name);
    std::string machine = name.machine;
    // The kernel and the extension API spell these differently: x86_64 becomes x86-64, aarch64
    // becomes arm64. For other machines the caller leaves the comparison out.
    if (machine == "x86_64") return "x86-64";
    if (machine == "aarch64") return "arm64";
    return "";
}

TEST_F(Extensions, RuntimeAnswersBothNamespacesAndSaysWhenNobodyReceives) {
    install("switchboard");
    install("signpost");
    site.page("/", test_page("<p>site</p>"));
    Program app(test_program("site"));

    json r = report("runtime", app);
    // Feature tests read undefined and throw nothing; `in` finds nothing.
    EXPECT_EQ(r["probes"], json({{"webRequest", "undefined"}, {"browserWebRequest", "undefined"},
                                 {"captureVisibleTab", "undefined"}, {"proxy", false}}))
        << r.dump();
    EXPECT_EQ(r["platform"]["os"], "linux") << r.dump();
    if (std::string arch = expected_arch(); !arch.empty()) {
        EXPECT_EQ(r["platform"]["arch"], arch) << r.dump();
    }
    EXPECT_TRUE(r["platform"]["nacl_arch"].is_string()) << r.dump();
    // The callback form and the promise form have to give the same answer.
    EXPECT_EQ(r["platformByCallback"], r["platform"]) << r.dump();

    constexpr const char* kNobody = "Could not establish connection. Receiving end does not exist.";
    EXPECT_EQ(r["promise"], kNobody) << r.dump();
    // A callback cannot be rejected, so it is called with an undefined reply and reads the error
    // from lastError, which holds only while the callback runs.
    EXPECT_EQ(r["callback"], json({{"reply", "undefined"}, {"error", kNobody}})) << r.dump();
    EXPECT_EQ(r["clearedAfter"], true) << r.dump();
    EXPECT_EQ(r["idle"], json({{"didTimeout", false}, {"left", true}})) << r.dump();

    // No options page: both forms are refused.
    json signpost = report("signpost", app);
    EXPECT_EQ(signpost, json({{"promise", "Could not create an options page."},
                              {"callback", "Could not create an options page."}}))
        << signpost.dump();
}

TEST_F(Extensions, MissingNamesAndTheConsoleOfExtensionPagesReachTheLog) {
    install("switchboard");
    site.page("/", test_page(R"(<script>
        addEventListener('load', async () => {
          let idle = null;
          for (let i = 0; i < 200 && !idle; ++i) {
            idle = document.documentElement.getAttribute('data-idle');
            if (!idle) await pause(50);
          }
          const own = window.requestIdleCallback;
          report('idle', {idle, page: own === undefined ? 'none' : String(own).includes('[native code]') ? 'engine' : 'other'});
        });
      </script>)"));
    Program app(test_program("site"));

    // The content script had idle callbacks in its world; the site keeps
    // what the engine gives it.
    json idle = report("idle", app);
    ASSERT_TRUE(idle["idle"].is_string()) << idle.dump();
    // The attribute holds JSON text, parsed here a second time. With exceptions off, malformed
    // text becomes a discarded value that fails the comparison and prints the report, where a
    // throw would not.
    EXPECT_EQ(json::parse(idle["idle"].get<std::string>(), nullptr, false),
              json({{"lacks", "undefined"}, {"didTimeout", false}}))
        << idle.dump();
    // Both "none" and "engine" pass, since whether the engine has idle callbacks is its own
    // affair.
    EXPECT_NE(idle["page"], "other") << idle.dump();

    const std::string page = "[Vyre] The extension switchboard (/_generated_background_page.html) ";
    // Waits until the background's uncaught error is in the log; the copy taken after it is the
    // one text that the counts below search.
    ASSERT_TRUE(wait_until(
        [&] { return app.standard_error().find(page + "console.error: Uncaught Error: switchboard stumbles") != std::string::npos; },
        20s))
        << app.standard_error();
    std::string log = app.standard_error();
    // The newline in the sought text pins the end of the line, and the object argument has to be
    // logged as JSON.
    EXPECT_EQ(count_of(log, page + "console.log: switchboard background up {\"n\":1}\n"), 1u) << log;
    // Read in both namespaces and in the content script: one line.
    EXPECT_EQ(count_of(log, "[Vyre] The extension switchboard asked for webRequest, which this program does not have\n"), 1u)
        << log;
    EXPECT_EQ(count_of(log, "[Vyre] The extension switchboard asked for tabs.captureVisibleTab, which"), 1u) << log;
    // The fixture asked for proxy only with `in`, which does not read the member, so it is not
    // logged as lacking.
    EXPECT_EQ(count_of(log, "proxy"), 0u) << log;
    // The callback that read lastError is not reported; the one that did not is.
    EXPECT_EQ(count_of(log, "Unchecked runtime.lastError"), 1u) << log;
    // Together with the count before, this says that the one such warning in the log is exactly
    // this line, from the background page.
    EXPECT_EQ(count_of(log, page + "console.error: Unchecked runtime.lastError: Could not establish connection. "
                                   "Receiving end does not exist.\n"),
              1u)
        << log;
    // The content script's console is not an extension page's, so its output stays out of the log.
    EXPECT_EQ(count_of(log, "switchboard content script"), 0u) << log;
}

TEST_F(Extensions, HostPermissionsLetExtensionPagesReadAcrossOrigins) {
    install("reach");
    // The same, with host permissions for another site only.
    fs::path none = install_from(fs::path(VYRE_TEST_SOURCE_DIR) / "extensions" / "reach", "reach-none");
    // Truncating replaces the manifest that came with the folder. The stream is a temporary,
    // closed at the end of the statement, so the file is whole before the program starts.
    std::ofstream(none / "manifest.json", std::ios::trunc)
        << R"({"manifest_version": 2, "name": "Reach none", "version": "1",)"
        << R"( "background": {"scripts": ["background.js"]}, "permissions": ["storage", "https://elsewhere.test/*"]})";
    site.page("/", test_page("<p>site</p>"));
    site.page("/plain.txt", "the site's own text");
    Program app(test_program("site"));

    EXPECT_EQ(report("reach", app), json({{"text", "the site's own text"}}));
    // Only the presence of an error is checked, as its wording is left to the engine.
    json refused = report("reach-none", app);
    EXPECT_TRUE(refused.contains("error")) << refused.dump();
}

}  // namespace
}  // namespace vyre::test
