// Find in the page, driven as a user drives it: its keys and the menu's Find
// items typed through XTest into the program's window.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <thread>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/site_test.h"
#include "support/window_manager.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;


// Five matches of "apple": in plain text, in nested elements, in any case and
// after letters whose lower case is longer. None across an element boundary,
// nor in fields, editable or hidden parts.
constexpr const char* kBody = R"html(<main>
  <p>Apple pie and apple tart.</p>
  <p>An <b>apple</b> a day, <i>APPLE</i>s too.</p>
  <p>An ap<b>ple</b> split by an element is none.</p>
  <input value="apple"><textarea>apple</textarea>
  <div hidden>apple</div><div aria-hidden="true">apple</div><div contenteditable="true">apple</div>
  <p>Straße İİ apple</p>
</main>)html";

// Reports the find's state as the page sees it whenever it changes, with a
// sequence number: reports may arrive out of order.
constexpr const char* kReporter = R"js(
  addEventListener('load', () => {
    const panel = () => document.getElementById('vyre-find-panel');
    const body = () => {
      const copy = document.body.cloneNode(true);
      copy.querySelector('#vyre-find-panel')?.remove();
      return copy.innerHTML;
    };
    const activeText = () => {
      const mark = document.querySelector('mark[data-vyre-find-active]');
      if (mark) return mark.textContent;
      const active = window.CSS?.highlights?.get('vyre-find-active');
      return active ? [...active][0].toString() : '';
    };
    // The page splits a text node of its own; closing must give back these
    // very nodes, not merged ones.
    document.querySelector('main p').firstChild.splitText(6);
    const texts = [];
    const walker = document.createTreeWalker(document.querySelector('main'), NodeFilter.SHOW_TEXT);
    while (walker.nextNode()) texts.push([walker.currentNode, walker.currentNode.data]);
    const kept = () => {
      let count = 0;
      const all = document.createTreeWalker(document.querySelector('main'), NodeFilter.SHOW_TEXT);
      while (all.nextNode()) count++;
      return count === texts.length && texts.every(([node, data]) => node.isConnected && node.data === data);
    };
    // Each search makes new highlights, or new marks from the first match on.
    let runs = 0, seen = null;
    const searches = () => {
      const made = window.CSS?.highlights?.get('vyre-find-match') ?? document.querySelector('mark[data-vyre-find]');
      if (made && made !== seen) runs++;
      seen = made;
      return runs;
    };
    const middle = (element) => {
      const r = element?.getBoundingClientRect();
      return r ? [r.x + r.width / 2, r.y + r.height / 2] : null;
    };
    let seq = 0, last = '';
    const look = () => {
      const p = panel();
      const state = {
        open: p?.getAttribute('data-visible') === 'true',
        counter: p?.querySelector('[data-vyre-find-counter]').textContent ?? '',
        status: p?.querySelector('[data-vyre-find-status]').textContent ?? '',
        typing: !!p && document.activeElement === p.querySelector('input'),
        marks: document.querySelectorAll('mark[data-vyre-find]').length,
        highlights: window.CSS?.highlights?.get('vyre-find-match')?.size ?? 0,
        active: activeText(),
        body: body(),
        kept: kept(),
        searches: searches(),
        next: middle(p?.querySelector('button[title="Find Next"]')),
      };
      const text = JSON.stringify(state);
      if (text !== last) report('find', {seq: ++seq, ...state});
      last = text;
    };
    report('load', {body: body()});
    setInterval(look, 50);
  });
)js";

class Find : public SiteTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        setenv("LANGUAGE", "en", 1);
        // Without the engine's highlights the find marks the text itself.
        std::string head = GetParam() ? "" : "<script>window.Highlight = undefined;</script>";
        site.page("/", test_page(std::string(kBody) + "<script>" + kReporter + "</script>", "Find", head));
    }

    // The state without the page's markup, for messages.
    std::string brief() {
        json s = latest();
        if (s.is_object()) s.erase("body");
        return s.dump();
    }

    json latest() {
        json out;
        for (const auto& r : site.requests())
            if (r.path == "/report" && r.param("name") == "find") {
                json j = json::parse(r.body);
                if (out.is_null() || j["seq"] > out["seq"]) out = j;
            }
        return out;
    }

    // Waits until the page shows `counter` (and `active`, when given), then
    // a little more, so that a key that acted twice shows too.
    void expect_shown(const std::string& counter, const std::string& active, const char* after) {
        auto shows = [&] {
            json s = latest();
            return !s.is_null() && s["counter"] == counter && (active.empty() || s["active"] == active);
        };
        ASSERT_TRUE(wait_until(shows, 10s)) << after << ": the page shows " << brief();
        std::this_thread::sleep_for(400ms);
        EXPECT_TRUE(shows()) << after << " acted more than once: " << brief();
    }

    void type(unsigned long window, const std::string& keys) {
        ASSERT_NE(window, 0u);
        std::string command = "xdotool windowfocus --sync " + std::to_string(window) + " key --delay 150 " + keys;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    unsigned long window_of(Program& app) { return x.wait_for_shown_app_window(app.pid(), 10s); }
};

// Edit, counted from its last item: Copy URL, Find Previous, Find Next, Find….
constexpr const char* kMenuFind = "F10 Right Right Up Up Up Up Return";
constexpr const char* kMenuFindNext = "F10 Right Right Up Up Up Return";
constexpr const char* kMenuFindPrevious = "F10 Right Right Up Up Return";

TEST_P(Find, KeysAndMenuFindHighlightStepWrapAndLeaveThePageAsItWas) {
    WindowManager window_manager(session);  // the window takes the focus
    Program app(test_program("find"));
    auto loaded = site.wait_for_report("load", 20s);
    ASSERT_TRUE(loaded) << app.standard_error();
    const std::string before = (*loaded)["body"];
    unsigned long window = window_of(app);
    std::this_thread::sleep_for(300ms);  // the page's listeners are in place

    type(window, "ctrl+f");
    ASSERT_TRUE(wait_until([&] { return latest()["open"] == true && latest()["typing"] == true; }, 10s))
        << "Ctrl+F opened no panel: " << brief() << app.standard_error();
    EXPECT_EQ(latest()["counter"], "0/0");

    ASSERT_EQ(std::system("xdotool type --delay 60 apple"), 0);
    ASSERT_NO_FATAL_FAILURE(expect_shown("1/5", "Apple", "typing"));
    json shown = latest();
    EXPECT_EQ(shown["status"], "");
    if (GetParam()) {
        EXPECT_EQ(shown["highlights"], 5) << "the engine's highlights were not used";
        EXPECT_EQ(shown["marks"], 0);
        EXPECT_EQ(shown["body"], before) << "the page's text was touched";
    } else {
        EXPECT_EQ(shown["marks"], 5);
        EXPECT_NE(shown["body"], before);
        EXPECT_EQ(shown["kept"], false);
    }

    // Steps through all five and round: the last one is the one after "İİ ".
    type(window, "ctrl+g");
    ASSERT_NO_FATAL_FAILURE(expect_shown("2/5", "apple", "Ctrl+G"));
    type(window, "ctrl+g ctrl+g ctrl+g");
    ASSERT_NO_FATAL_FAILURE(expect_shown("5/5", "apple", "Ctrl+G three times"));
    type(window, "ctrl+g");
    ASSERT_NO_FATAL_FAILURE(expect_shown("1/5", "Apple", "Ctrl+G on the last"));
    type(window, "ctrl+shift+g");
    ASSERT_NO_FATAL_FAILURE(expect_shown("5/5", "apple", "Ctrl+Shift+G on the first"));
    type(window, "shift+Return Return Return");
    ASSERT_NO_FATAL_FAILURE(expect_shown("1/5", "Apple", "Shift+Return, Return, Return in the field"));

    type(window, "Escape");
    ASSERT_TRUE(wait_until([&] { return latest()["open"] == false; }, 10s)) << brief();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(latest()["marks"], 0);
    EXPECT_EQ(latest()["highlights"], 0);
    EXPECT_EQ(latest()["body"], before) << "closing left the page changed";
    EXPECT_EQ(latest()["kept"], true) << "closing did not give back the page's own text nodes";

    // The menu's items: Find opens with the kept text, Next and Previous wrap.
    type(window, kMenuFind);
    ASSERT_TRUE(wait_until([&] { return latest()["open"] == true; }, 10s)) << "the menu's Find opened no panel";
    ASSERT_NO_FATAL_FAILURE(expect_shown("1/5", "Apple", "the menu's Find"));
    type(window, kMenuFindPrevious);
    ASSERT_NO_FATAL_FAILURE(expect_shown("5/5", "apple", "the menu's Find Previous on the first"));
    type(window, kMenuFindNext);
    ASSERT_NO_FATAL_FAILURE(expect_shown("1/5", "Apple", "the menu's Find Next on the last"));

    // A search without matches, then Escape.
    type(window, "ctrl+f");
    ASSERT_EQ(std::system("xdotool type --delay 60 zebra"), 0);
    ASSERT_TRUE(wait_until([&] { return latest()["counter"] == "0/0" && latest()["status"] == "No results"; }, 10s))
        << brief();
    type(window, "Escape");
    ASSERT_TRUE(wait_until([&] { return latest()["open"] == false; }, 10s));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(latest()["body"], before);
    EXPECT_EQ(latest()["kept"], true);
}

// A clock rewrites one of four matches every 300 ms, and every change
// searches the page again: the match the user stepped to stays the active one.
constexpr const char* kChangingBody = R"html(<main style="min-height: 95vh">
  <p>Apple first, never changed.</p>
  <p id="clock">apple at 0</p>
  <p>apple two</p>
  <p>apple three</p>
</main>
<script>
  let tick = 0;
  setInterval(() => { document.getElementById('clock').textContent = 'apple at ' + ++tick; }, 300);
  addEventListener('click', (e) => report('click', {x: e.clientX, y: e.clientY}));
</script>)html";

TEST_P(Find, StepsStayOnAPageThatKeepsChangingAndEscapeClosesFromAnywhereInIt) {
    site.page("/", test_page(std::string(kChangingBody) + "<script>" + kReporter + "</script>", "Find",
                             GetParam() ? "" : "<script>window.Highlight = undefined;</script>"));
    WindowManager window_manager(session);
    Program app(test_program("find"));
    ASSERT_TRUE(site.wait_for_report("load", 20s)) << app.standard_error();
    unsigned long window = window_of(app);
    std::this_thread::sleep_for(300ms);  // the page's listeners are in place

    // Shown, then still shown after the changed page was searched twice more.
    auto stays = [&](const std::string& counter, const char* after) {
        ASSERT_TRUE(wait_until([&] { return latest()["counter"] == counter; }, 10s)) << after << ": " << brief();
        int searched = latest()["searches"];
        ASSERT_TRUE(wait_until([&] { return latest()["searches"].get<int>() >= searched + 2; }, 10s))
            << after << ": the changing page was not searched again: " << brief();
        ASSERT_EQ(latest()["counter"], counter) << after << ", once the page changed";
    };

    type(window, "ctrl+f");
    ASSERT_TRUE(wait_until([&] { return latest()["typing"] == true; }, 10s)) << brief();
    ASSERT_EQ(std::system("xdotool type --delay 60 apple"), 0);
    ASSERT_NO_FATAL_FAILURE(stays("1/4", "typing"));
    type(window, "Return");
    ASSERT_NO_FATAL_FAILURE(stays("2/4", "Return"));  // the clock's own match
    type(window, "ctrl+g");
    ASSERT_NO_FATAL_FAILURE(stays("3/4", "Ctrl+G"));
    type(window, "ctrl+shift+g");
    ASSERT_NO_FATAL_FAILURE(stays("2/4", "Ctrl+Shift+G"));

    // A click in the page tells where the page lies in the window, and takes
    // the focus out of the field.
    x.click(window, 30, 400);
    auto click = site.wait_for_report("click", 10s);
    ASSERT_TRUE(click);
    ASSERT_TRUE(wait_until([&] { return latest()["typing"] == false; }, 10s)) << brief();
    int left = 30 - (*click)["x"].get<int>(), top = 400 - (*click)["y"].get<int>();
    json next = latest()["next"];
    ASSERT_TRUE(next.is_array()) << brief();
    x.click(window, left + next[0].get<int>(), top + next[1].get<int>());
    ASSERT_NO_FATAL_FAILURE(stays("3/4", "the > button"));

    // Escape with the focus on the button, then in the page's body.
    type(window, "Escape");
    ASSERT_TRUE(wait_until([&] { return latest()["open"] == false; }, 10s)) << "Escape on the button: " << brief();
    type(window, "ctrl+f");
    ASSERT_TRUE(wait_until([&] { return latest()["open"] == true && latest()["counter"] == "1/4"; }, 10s))
        << brief();
    x.click(window, 30, 400);
    ASSERT_TRUE(wait_until([&] { return latest()["typing"] == false; }, 10s)) << brief();
    type(window, "Escape");
    ASSERT_TRUE(wait_until([&] { return latest()["open"] == false; }, 10s)) << "Escape in the page: " << brief();
    EXPECT_EQ(latest()["marks"], 0);
    EXPECT_EQ(latest()["highlights"], 0);
}

INSTANTIATE_TEST_SUITE_P(Highlights, Find, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Engine" : "Marks"; });

}  // namespace
}  // namespace vyre::test
