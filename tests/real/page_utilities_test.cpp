// The page utilities every main frame gets: the native handle, the style
// injector and the toast, exercised by pages in the real engine.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/site_test.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Checks from inside real pages what the program's injected scripts offer: the style injector, the
// toast and the native handle. Each test serves a page that runs its experiment in script, gathers
// the findings in one object `r` and sends it as a single report, which the test then compares
// field by field. An exception the page catches travels in `r.error` and fails the test through
// `report`. `watchRequests` sits between page and shell where a test needs to see, or stop, the
// commands sent.
constexpr const char* kNoInlineStyles = "style-src 'self'";

// A page whose scripts send what they saw with report('seen', r); what they throw goes in r.error.
std::string page(const std::string& head, const std::string& body) {
    // The watcher goes in ahead of the test's own head markup, so it is defined before that
    // markup's scripts run. Its copy through JSON keeps the arguments as they were at the call and
    // drops undefined ones, so `setFullscreen()` is noted with no `value` at all. `metadata` is
    // carried over because a page reads the window label from it.
    return test_page(body, "Site",
                     "<script>"
                     // Notes each request on its way to the shell; those `held` says never get there.
                     "window.watchRequests = (held) => { const real = __VYRE_IPC__, sent = [];"
                     " const invoke = (cmd, args = {}) => { sent.push({cmd, args: JSON.parse(JSON.stringify(args))});"
                     "   return held(cmd) ? Promise.resolve() : real.invoke(cmd, args); };"
                     " Object.defineProperty(window, '__VYRE_IPC__', {value: {invoke, metadata: real.metadata}});"
                     " return sent; };"
                     "</script>" +
                         head);
}

class PageUtilities : public SiteTest {
protected:
    // Serves `html` at `path`, under the content security policy `policy` when given.
    void serve(const std::string& path, std::string html, std::string policy = "") {
        // The closure owns both strings, since it answers requests after `serve` has returned; it
        // copies `html` into each response so that a reload gets the same page.
        site.route(path, [html = std::move(html), policy = std::move(policy)](const Request&) {
            Response r{200, "text/html; charset=utf-8", html};
            if (!policy.empty()) r.headers["Content-Security-Policy"] = policy;
            return r;
        });
    }

    // The nth report, parsed; a null value when none came or it is not JSON.
    json report(Program& app, size_t nth = 1, std::chrono::milliseconds timeout = 20s) {
        // Counts requests to the report path by arrival, not by report name, so a test with two
        // pages asks for 1 and then 2.
        auto r = site.wait_for("/report", timeout, nth);
        if (!r) {
            std::string asked;
            for (const auto& q : site.requests()) asked += " " + q.path + "?" + q.query;
            ADD_FAILURE() << "no report " << nth << "; requests:" << asked << "\n" << app.standard_error();
            return json();
        }
        // With exceptions off, bad input comes back as a discarded value, which the next check
        // turns into a failure that quotes the body.
        json seen = json::parse(r->body, nullptr, false);
        if (seen.is_discarded()) {
            ADD_FAILURE() << "report is not JSON: " << r->body;
            return json();
        }
        // Not fatal: the fields gathered before the throw are still returned and compared. Callers
        // check `is_object()` first because the failures above return null.
        if (seen.contains("error")) ADD_FAILURE() << "the page threw: " << seen["error"];
        return seen;
    }
};

// Names what __VYRE_INJECT_STYLE__ returned, so that one string says it all.
constexpr const char* kKindOf = R"(<script>
  window.kind = (x) => {
    if (x instanceof CSSStyleSheet) return document.adoptedStyleSheets.includes(x) ? 'sheet' : 'stray sheet';
    if (x instanceof HTMLStyleElement) {
      if (!x.isConnected) return 'detached element';
      return x.sheet ? 'element' : 'blocked element';
    }
    return String(x);
  };
</script>)";

// One program run covers two pages. The first, under the policy, must fall back to an adopted
// sheet; once its report has gone out it moves on to `/plain`, which has no policy and must get an
// ordinary style element.
TEST_F(PageUtilities, StylesSurviveAPolicyThatBlocksInlineStyleElements) {
    struct Case {
        const char* css;
        const char* kind;  // what the injector hands back under the policy
    };
    // A synchronous replace would drop an import rule, so only CSS without one
    // may leave the blocked element for an adopted sheet.
    std::vector<Case> cases{
        {"@import url(/x.css); p { color: red }", "blocked element"},
        {"@IMPORT '/x.css';", "blocked element"},
        {R"(@\69mport "/x.css";)", "blocked element"},
        {R"(@\000049 MPORT "/x.css";)", "blocked element"},  // six digits, then the space that ends them
        {R"(@i\mport "/x.css";)", "blocked element"},
        {R"(@\49\4d\50\4f\52\54 "/x.css";)", "blocked element"},
        {"p { color: red } /* @import url(/x.css); */", "sheet"},
        {"p { color: red } /* never closed @import url(/x.css);", "sheet"},
        {R"(p::after { content: "@import" })", "sheet"},
        {R"(p::after { content: '\'@import' })", "sheet"},
        {R"(p::after { content: "\"" } q::after { content: "@import" })", "sheet"},
        {R"(\@import "/x.css";)", "sheet"},  // an escaped @ starts no at-keyword
        {"@importer x { }", "sheet"},
        {R"(@\0 import "/x.css";)", "sheet"},  // NUL decodes to U+FFFD
        {R"(@\110000import "/x.css";)", "sheet"},  // beyond Unicode decodes to U+FFFD
    };
    // Goes into the script as a JSON array, which is also a valid JavaScript literal, so quotes
    // and backslashes in the CSS arrive unchanged. The page returns one kind per entry, in this
    // order.
    json css = json::array();
    for (const auto& c : cases) css.push_back(c.css);

    // The id is what makes a call repeatable: the second call with `vyre-probe` returns the first
    // sheet and its CSS is ignored, so the margin stays 17px and does not become 3px. After the
    // page empties `adoptedStyleSheets`, the same id yields a new sheet and the margin becomes
    // 5px.
    serve("/", page(kKindOf, R"(<p id="probe">probe</p><script>
      const r = {};
      try {
        const inject = window.__VYRE_INJECT_STYLE__;
        const margin = () => getComputedStyle(document.getElementById('probe')).marginLeft;
        const first = inject('#probe { margin-left: 17px; }', 'vyre-probe');
        r.first = kind(first);
        r.style_elements = document.querySelectorAll('style').length;
        r.margin = margin();
        const again = inject('#probe { margin-left: 3px; }', 'vyre-probe');
        r.same = again === first;
        r.margin_after_same_id = margin();
        // Dropped by the page: the id is free again.
        document.adoptedStyleSheets = [];
        const renewed = inject('#probe { margin-left: 5px; }', 'vyre-probe');
        r.renewed = renewed !== first ? kind(renewed) : 'the dropped sheet';
        r.margin_renewed = margin();
        r.cases = )" + css.dump() + R"(.map((css) => kind(inject(css)));
      } catch (e) { r.error = String(e); }
      report('seen', r).then(() => location.replace('/plain'));
    </script>)"),
          kNoInlineStyles);
    // Here the id also lands on the element, so an id already held by an element of the page finds
    // that element: `inject` returns the paragraph `probe` and leaves its text alone. A missing or
    // empty id still gives a connected, working style element.
    serve("/plain", page(kKindOf, R"(<p id="probe">probe</p><script>
      const r = {};
      try {
        const inject = window.__VYRE_INJECT_STYLE__;
        const margin = () => getComputedStyle(document.getElementById('probe')).marginLeft;
        const first = inject('#probe { margin-left: 9px; }', 'vyre-probe');
        r.first = kind(first);
        r.in_head = first.parentNode === document.head && first.id === 'vyre-probe';
        r.margin = margin();
        r.same = inject('#probe { margin-left: 2px; }', 'vyre-probe') === first;
        r.text = first.textContent;
        r.margin_after_same_id = margin();
        r.adopted = document.adoptedStyleSheets.length;
        // An element of the page's own that holds the id is handed back untouched.
        const probe = document.getElementById('probe');
        r.page_element = inject('p { color: red }', 'probe') === probe && probe.textContent === 'probe';
        r.without_id = kind(inject('p { color: blue }')) + ', ' + kind(inject('p { color: blue }', ''));
        let thrown = 'nothing';
        try { inject(undefined); } catch (e) { thrown = e instanceof TypeError && e.message.startsWith('[Vyre] '); }
        r.bad_css = thrown;
      } catch (e) { r.error = String(e); }
      report('seen', r);
    </script>)"));

    Program app(test_program("site"));
    json blocked = report(app);
    ASSERT_TRUE(blocked.is_object());
    EXPECT_EQ(blocked["first"], "sheet");
    // An element the policy has blocked must be taken out again when a sheet takes its place.
    EXPECT_EQ(blocked["style_elements"], 0) << "the blocked element stayed behind";
    EXPECT_EQ(blocked["margin"], "17px");
    EXPECT_EQ(blocked["same"], true);
    EXPECT_EQ(blocked["margin_after_same_id"], "17px");
    EXPECT_EQ(blocked["renewed"], "sheet");
    EXPECT_EQ(blocked["margin_renewed"], "5px");
    // Fatal, since the loop below finds each answer by its position in `cases`.
    ASSERT_EQ(blocked["cases"].size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(blocked["cases"][i], cases[i].kind) << cases[i].css;

    json plain = report(app, 2);
    ASSERT_TRUE(plain.is_object());
    EXPECT_EQ(plain["first"], "element");
    EXPECT_EQ(plain["in_head"], true);
    EXPECT_EQ(plain["margin"], "9px");
    EXPECT_EQ(plain["same"], true);
    EXPECT_EQ(plain["text"], "#probe { margin-left: 9px; }");
    EXPECT_EQ(plain["margin_after_same_id"], "9px");
    EXPECT_EQ(plain["adopted"], 0);
    EXPECT_EQ(plain["page_element"], true);
    EXPECT_EQ(plain["without_id"], "element, element");
    // True only when `inject(undefined)` threw a TypeError whose message starts with the program's
    // prefix; the page sends `nothing` when there was no throw and false for another error.
    EXPECT_EQ(plain["bad_css"], true);
}

// Both toasts are made in one go at DOMContentLoaded and then sampled by timers, so one page
// follows a short and a longer life side by side. `state` tells the phases apart: an inline
// opacity of 0 while still in the document is fading, out of the document is gone.
TEST_F(PageUtilities, ToastsShowTextAndLeaveOnTheirOwnTimers) {
    // Under a strict style policy too: the toast's look must not depend on a style attribute.
    serve("/", page("<script>window.__early = typeof window.vyreToast;</script>", R"(<script>
      const r = {early: window.__early, unhandled: [], snapshots: []};
      addEventListener('unhandledrejection', (e) => r.unhandled.push(String(e.reason)));
      const sent = watchRequests(() => false);
      document.addEventListener('DOMContentLoaded', () => {
        try {
          r.ready = typeof window.vyreToast;
          const start = performance.now();
          vyreToast('<b>x</b>');
          vyreToast('with action', 'vyre_test_no_such_command');
          const [plain, withAction] = document.querySelectorAll('.vyre-toast');
          r.text = plain.textContent;
          r.markup = plain.querySelector('b') !== null;
          const look = (t) => {
            const s = getComputedStyle(t);
            return [s.position, s.bottom, s.right, s.zIndex, s.backgroundColor, s.color, s.height, s.cursor].join(' ');
          };
          r.plain_look = look(plain);
          r.action_look = look(withAction);
          const state = (t) => !t.isConnected ? 'gone' : t.style.opacity === '0' ? 'fading' : 'shown';
          setTimeout(() => {
            window.__VYRE_NATIVE__.core.invoke('vyre_test_no_such_command').catch(() => {});
            r.after_click = state(withAction);
          }, 100);
          for (const at of [2500, 3250, 4700, 5500, 6250, 7200]) {
            setTimeout(() => {
              r.snapshots.push({at, elapsed: Math.round(performance.now() - start), plain: state(plain), action: state(withAction)});
              if (at === 3250) {
                const s = getComputedStyle(plain);
                r.fade = [s.transitionProperty, s.transitionDuration, s.transitionTimingFunction].join(' / ');
              }
              if (at === 7200) {
                r.bridge = typeof window.__VYRE_IPC__?.invoke === 'function';
                // Not the other page scripts' calls.
                r.requests = sent.map((q) => q.cmd).filter((cmd) => cmd.startsWith('vyre_test'));
                report('seen', r);
              }
            }, at);
          }
        } catch (e) { r.error = String(e); report('seen', r); }
      });
    </script>)"),
          kNoInlineStyles);

    Program app(test_program("site"));
    // The page reports at its last sample, 7.2 s after the toasts appear, so this waits longer
    // than the default.
    json seen = report(app, 1, 40s);
    ASSERT_TRUE(seen.is_object());
    EXPECT_EQ(seen["early"], "undefined");
    EXPECT_EQ(seen["ready"], "function");
    // The string is shown as text: the tags are in `textContent` and no `b` element was made.
    EXPECT_EQ(seen["text"], "<b>x</b>");
    EXPECT_EQ(seen["markup"], false);
    // Stacked: the newer toast at the edge, the older one above it.
    EXPECT_EQ(seen["plain_look"], "fixed 64px 28px 999999 rgba(0, 0, 0, 0.8) rgb(255, 255, 255) 32px auto");
    // The fields are position, bottom, right, z-index, background, colour, height and cursor. The
    // older toast's 64px is the newer one's 24px plus its height of 32px and a gap of 8px. The
    // pointer cursor belongs to the toast that has a command.
    EXPECT_EQ(seen["action_look"], "fixed 24px 28px 999999 rgba(0, 0, 0, 0.8) rgb(255, 255, 255) 32px pointer");
    EXPECT_EQ(seen["after_click"], "shown");
    // Taken at 3250 ms, while the plain toast is on its way out. Two properties are animated, so
    // duration and easing appear twice.
    EXPECT_EQ(seen["fade"], "transform, opacity / 0.5s, 0.5s / ease-in, ease-in");
    EXPECT_EQ(seen["bridge"], true);
    EXPECT_EQ(seen["requests"], json::array({"vyre_test_no_such_command"})) << "the click sent no command";
    EXPECT_EQ(seen["unhandled"], json::array()) << "the refused action leaked its rejection";

    struct Snapshot {
        int at;
        const char* plain;
        const char* action;
    };
    // The sample times fall between the changes. The plain toast starts to fade between 2500 and
    // 3250 ms and is gone by 4700; the one with a command starts between 5500 and 6250 and is gone
    // by 7200.
    std::vector<Snapshot> expected{
        {2500, "shown", "shown"},  {3250, "fading", "shown"}, {4700, "gone", "shown"},
        {5500, "gone", "shown"},   {6250, "gone", "fading"},  {7200, "gone", "gone"},
    };
    ASSERT_EQ(seen["snapshots"].size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const json& s = seen["snapshots"][i];
        EXPECT_EQ(s["at"], expected[i].at);
        EXPECT_EQ(s["plain"], expected[i].plain) << "at " << s["elapsed"] << " ms";
        EXPECT_EQ(s["action"], expected[i].action) << "at " << s["elapsed"] << " ms";
    }
    EXPECT_TRUE(app.running()) << "the refused action ended the program";
}

// The page's script is not in strict mode, so writing to or deleting a locked property fails
// quietly and the script goes on to read what is left. `defineProperty` throws in either mode and
// has its own catch.
TEST_F(PageUtilities, NativeHandleCannotBeReplacedByThePage) {
    serve("/", page("", R"(<script>
      const r = {};
      try {
        const handle = window.__VYRE_NATIVE__;
        const d = Object.getOwnPropertyDescriptor(window, '__VYRE_NATIVE__');
        r.descriptor = {writable: d.writable, enumerable: d.enumerable, configurable: d.configurable};
        window.__VYRE_NATIVE__ = {core: {invoke: () => 'forged'}};
        r.assigned = window.__VYRE_NATIVE__ === handle;
        r.deleted = delete window.__VYRE_NATIVE__;
        r.still_there = window.__VYRE_NATIVE__ === handle;
        try { Object.defineProperty(window, '__VYRE_NATIVE__', {value: 1}); r.redefined = true; } catch (_) { r.redefined = false; }
        r.listed = Object.keys(window).includes('__VYRE_NATIVE__');
        const w = handle.window.getCurrentWindow();
        r.same_window = w === handle.window.getCurrentWindow();
        const tree = [handle, handle.core, handle.window, handle.shell, w,
                      handle.core.invoke, handle.window.getCurrentWindow, handle.shell.open, w.close];
        r.frozen = tree.map(Object.isFrozen);
        handle.core.invoke = () => 'forged';
        w.close = () => 'forged';
        r.methods_kept = handle.core.invoke.toString().indexOf('forged') < 0 && w.close.toString().indexOf('forged') < 0;
        r.methods = Object.keys(w).sort();
      } catch (e) { r.error = String(e); }
      report('seen', r);
    </script>)"));

    Program app(test_program("site"));
    json seen = report(app);
    ASSERT_TRUE(seen.is_object());
    // Not writable stops the assignment, not configurable stops deletion and redefinition, and not
    // enumerable keeps the name out of `Object.keys(window)`.
    EXPECT_EQ(seen["descriptor"], json({{"writable", false}, {"enumerable", false}, {"configurable", false}}));
    EXPECT_EQ(seen["assigned"], true);
    EXPECT_EQ(seen["deleted"], false);
    EXPECT_EQ(seen["still_there"], true);
    EXPECT_EQ(seen["redefined"], false);
    EXPECT_EQ(seen["listed"], false);
    EXPECT_EQ(seen["same_window"], true);
    // One flag for each of the nine entries in the page's `tree`: five objects and four functions.
    // `Object.isFrozen` looks at one level only, so each has to be asked about by itself.
    EXPECT_EQ(seen["frozen"], json(std::vector<bool>(9, true)));
    EXPECT_EQ(seen["methods_kept"], true);
    // The names are sorted in the page, so this list has to stay in that order; a method added to
    // or removed from the window object has to be changed here too.
    EXPECT_EQ(seen["methods"], json({"close", "isFullscreen", "maximize", "minimize", "setFullscreen",
                                     "setResizable", "startDragging", "theme", "toggleMaximize"}));
}

TEST_F(PageUtilities, NativeHandleSendsTheShellCommands) {
    // The requests are caught on their way to the shell, so none of them runs:
    // closing or minimising the window would end the test.
    serve("/", page("", R"(<script>
      const r = {};
      try {
        r.sent = watchRequests(() => true);
        r.label = window.__VYRE_IPC__?.metadata?.currentWindow?.label;
        const handle = window.__VYRE_NATIVE__;
        const p = handle.core.invoke('vyre_test_command', {a: [1, 'two']}, {headers: {'x-vyre': 'yes'}});
        r.promise = p instanceof Promise;
        const w = handle.window.getCurrentWindow();
        w.close(); w.startDragging(); w.isFullscreen(); w.setFullscreen(true); w.setFullscreen();
        w.toggleMaximize(); w.maximize(); w.minimize(); w.setResizable(false); w.theme();
        handle.shell.open('https://example.com/a?b=c', 'firefox');
        handle.shell.open('mailto:someone@example.com');
      } catch (e) { r.error = String(e); }
      report('seen', r);
    </script>)"));

    Program app(test_program("site"));
    json seen = report(app);
    ASSERT_TRUE(seen.is_object());
    // Checked before the conversion below, which throws when the value is not a string.
    ASSERT_TRUE(seen["label"].is_string());
    // Window commands carry the label of the window they are for, so the expected requests are
    // built from the one the page reports.
    const std::string label = seen["label"];
    EXPECT_FALSE(label.empty());
    EXPECT_EQ(seen["promise"], true);

    // Leaves `value` out when none is given, as the page's copy through JSON drops an undefined
    // one. False is not null, so `setResizable(false)` is expected with a `value` of false.
    auto window_command = [&](const char* name, json value = json()) {
        json args{{"label", label}};
        if (!value.is_null()) args["value"] = value;
        return json{{"cmd", std::string("plugin:window|") + name}, {"args", args}};
    };
    // Follows the order of the page's calls, because the lists are compared position by position.
    json expected = json::array({
        {{"cmd", "vyre_test_command"}, {"args", {{"a", {1, "two"}}}}},
        window_command("close"),
        window_command("start_dragging"),
        window_command("is_fullscreen"),
        window_command("set_fullscreen", true),
        window_command("set_fullscreen"),
        window_command("toggle_maximize"),
        window_command("maximize"),
        window_command("minimize"),
        window_command("set_resizable", false),
        window_command("theme"),
        {{"cmd", "plugin:opener|open_url"}, {"args", {{"url", "https://example.com/a?b=c"}, {"with", "firefox"}}}},
        {{"cmd", "plugin:opener|open_url"}, {"args", {{"url", "mailto:someone@example.com"}}}},
    });
    ASSERT_EQ(seen["sent"].size(), expected.size()) << seen["sent"].dump(1);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(seen["sent"][i], expected[i]) << i;
    // `close()` was among the calls, so a program still running shows that the watcher kept them
    // from the shell.
    EXPECT_TRUE(app.running());
}

}  // namespace
}  // namespace vyre::test
