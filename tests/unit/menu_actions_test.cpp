// What the menu items do to which window, over a stand-in window set; and
// how their keys are read.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "lib/menu_actions.h"
#include "shell/menu_bar.h"

namespace vyre {
namespace {

// Answers the menu code's questions from plain fields and writes what it is told to do as lines of
// text into `calls`. A test sets the fields, fires an item by its id and compares the whole list,
// so order and repeats count too. The always-on-top state and the tray's mark go to fields of
// their own and leave no line in `calls`, while setting a menu mark does leave one.
struct StandIn : MenuHost {
    std::vector<std::string> labels{"vyre", "vyre-1"};
    // Empty means that no window has the focus, since no label here is empty; the target is then
    // "vyre", if it is among the labels.
    std::string focused;
    std::map<std::string, std::string> addresses;
    // A window without an entry counts as not on top.
    std::map<std::string, bool> on_top;
    bool print_works = true;
    std::vector<std::string> calls;  // "operation label argument"

    std::vector<std::string> window_labels() const override { return labels; }
    bool is_focused(const std::string& l) const override { return l == focused; }
    void evaluate(const std::string& l, const std::string& s) override { calls.push_back("evaluate " + l + " " + s); }
    void print(const std::string& l, const std::string& fallback) override {
        calls.push_back("print " + l);
        // The print line is recorded before the fallback runs, so a failed print leaves two
        // entries: the print, then the script.
        if (!print_works) evaluate(l, fallback);
    }
    void reload(const std::string& l) override { calls.push_back("reload " + l); }
    void step_history(const std::string& l, bool back) override {
        calls.push_back(std::string(back ? "back " : "forward ") + l);
    }
    void go_home(const std::string& l) override { calls.push_back("home " + l); }
    void open_new_window() override { calls.push_back("new window"); }
    void open_link(const std::string& url) override { calls.push_back("link " + url); }
    std::optional<std::string> page_address(const std::string& l) override {
        // No entry means no address at all, which differs from an empty one: copy_url then has
        // nothing to copy.
        auto it = addresses.find(l);
        return it == addresses.end() ? std::nullopt : std::optional(it->second);
    }
    void copy_text(const std::string& t) override { calls.push_back("copy " + t); }
    void prompt_open_url(const std::string& l) override { calls.push_back("prompt " + l); }
    void clear_cache_and_restart() override { calls.push_back("clear cache"); }
    // `count` goes first because `at` throws on a missing key, and `[]` may insert, so a const
    // method cannot use it.
    bool always_on_top(const std::string& l) const override { return on_top.count(l) && on_top.at(l); }
    void set_always_on_top(const std::string& l, bool on) override { on_top[l] = on; }
    void set_menu_mark(const std::string& l, bool on) override {
        calls.push_back("mark " + l + (on ? " on" : " off"));
    }
    void set_tray_mark(bool on) override { tray_marks.push_back(on); }
    void open_extension_settings(const std::string& id) override { calls.push_back("extension [" + id + "]"); }
    void open_extension_options(const std::string& id) override { calls.push_back("options [" + id + "]"); }
    bool page_may_command(const std::string& l, std::string_view command) override {
        // Zooming is the one command the menu may ask about here; a question about another one
        // fails the test that caused it.
        EXPECT_EQ(command, "set_zoom");
        return !refused.count(l);
    }
    double zoom(const std::string& l) const override { return zooms.count(l) ? zooms.at(l) : 1.0; }
    void set_zoom(const std::string& l, double factor) override {
        zooms[l] = factor;
        // Rounded, not cut: 0.29 * 100 comes out a little under 29 in floating point, and the cast
        // alone would make that 28.
        calls.push_back("zoom " + l + " " + std::to_string(static_cast<int>(std::lround(factor * 100))));
    }
    // Kept out of `calls`, so the lists that tests compare after a toggle hold the menu's marks
    // without the tray's.
    std::vector<bool> tray_marks;
    std::set<std::string> refused;  // windows whose page may not command them
    std::map<std::string, double> zooms;
};

TEST(MenuActions, EachItemActsOnTheFocusedWindowElseTheMainOne) {
    struct Case {
        const char* id;
        std::string focused;
        std::vector<std::string> calls;
    };
    // An extension item carries the extension's id after the colon. An empty id is passed on as it
    // is, and the brackets in the record make it visible. The zoom scripts test with typeof first,
    // so a page without that function ignores the item. The last three ids must leave no call at
    // all.
    std::vector<Case> cases{
        {"reload", "vyre-1", {"reload vyre-1"}},
        {"reload", "", {"reload vyre"}},
        {"zoom_in", "vyre-1", {"evaluate vyre-1 typeof zoomIn === 'function' && zoomIn()"}},
        {"zoom_reset", "", {"evaluate vyre typeof setZoom === 'function' && setZoom('100%')"}},
        {"find", "vyre-1", {"evaluate vyre-1 window.vyreFind?.open()"}},
        {"go_back", "", {"back vyre"}},
        {"go_forward", "", {"forward vyre"}},
        {"go_home", "vyre-1", {"home vyre-1"}},
        {"print", "", {"print vyre"}},
        {"open_url", "vyre-1", {"prompt vyre-1"}},
        {"copy_url", "", {"copy https://example.com/a"}},
        {"copy_url", "vyre-1", {}},  // no address: the clipboard is left alone
        {"new_window", "", {"new window"}},
        {"vyre_github_link", "", {std::string("link ") + kProjectPage}},
        {"clear_cache_restart", "", {"clear cache"}},
        {"extension_settings:abc", "", {"extension [abc]"}},
        {"extension_settings:", "", {"extension []"}},
        {"extension_options:abc", "", {"options [abc]"}},
        {"toggle_devtools", "", {}},
        {"no_such_item", "", {}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        // A new host for each case, so that calls and marks do not carry over into the next
        // comparison.
        StandIn host;
        host.focused = c.focused;
        // Only the main window has an address. With vyre-1 focused, copy_url must not fall back to
        // the main window's address.
        host.addresses["vyre"] = "https://example.com/a";
        handle_app_menu_event(host, c.id);
        EXPECT_EQ(host.calls, c.calls) << c.id << " focused=" << c.focused;
    }
}

TEST(MenuActions, WithoutATargetWindowOnlyWindowlessItemsAct) {
    StandIn host;
    host.labels = {"vyre-2"};  // no main window, nothing focused
    // These items need a window. The one that exists, vyre-2, is neither focused nor the main one,
    // so it must not be picked as a substitute.
    for (const char* id : {"reload", "zoom_in", "print", "copy_url", "open_url", "always_on_top"})
        handle_app_menu_event(host, id);
    EXPECT_TRUE(host.calls.empty());
    handle_app_menu_event(host, "new_window");
    EXPECT_EQ(host.calls, std::vector<std::string>{"new window"});
    EXPECT_EQ(menu_target_window(host), std::nullopt);
}

TEST(MenuActions, PrintFallsBackToThePageAndPopupsGetNoPrompt) {
    StandIn host;
    host.print_works = false;
    handle_app_menu_event(host, "print");
    // The menu hands over the script along with the print request; the host decides whether it is
    // needed.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"print vyre", "evaluate vyre window.print()"}));

    StandIn popup;
    popup.labels = {"vyre", "vyre-popup-3"};
    popup.focused = "vyre-popup-3";
    // The focused popup is the target and gets no prompt, and the prompt does not move to the main
    // window either.
    handle_app_menu_event(popup, "open_url");
    EXPECT_TRUE(popup.calls.empty());
}

TEST(MenuActions, AlwaysOnTopTogglesTheTargetAndItsMark) {
    StandIn host;
    host.focused = "vyre-1";
    // The new state is the opposite of the one the host reports: vyre-1 has no entry, so it goes
    // on, then off. With the focus gone, the third call turns "vyre" on.
    handle_app_menu_event(host, "always_on_top");
    handle_app_menu_event(host, "always_on_top");
    host.focused = "";
    handle_app_menu_event(host, "always_on_top");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"mark vyre-1 on", "mark vyre-1 off", "mark vyre on"}));
    // `[]` would also give false for a window that was never set; the recorded marks above show
    // that it went on and off.
    EXPECT_FALSE(host.on_top["vyre-1"]);
    EXPECT_TRUE(host.on_top["vyre"]);
}

// The tray's mark shows the main window, whichever window the menu was about;
// without a main window, the window it was about.
TEST(MenuActions, TheTrayMarkFollowsTheMainWindow) {
    StandIn host;
    host.focused = "vyre-1";
    // Turns vyre-1 on, yet the tray is told false, because the main window is not on top.
    handle_app_menu_event(host, "always_on_top");
    host.on_top["vyre"] = true;
    // The state was changed behind the menu's back, so the marks have to be synced by hand. The
    // window named is vyre-1, but the tray's new mark comes from "vyre".
    sync_always_on_top_marks(host, "vyre-1");
    EXPECT_EQ(host.tray_marks, (std::vector<bool>{false, true}));

    StandIn no_main;
    no_main.labels = {"vyre-2"};
    no_main.on_top["vyre"] = true;  // a stale record must not count
    no_main.focused = "vyre-2";
    handle_app_menu_event(no_main, "always_on_top");
    EXPECT_EQ(no_main.tray_marks, (std::vector<bool>{true}));
}

// A page of another site may not zoom its window: the menu zooms the view,
// in the page's steps and range; the page's own script is not asked.
TEST(MenuActions, ZoomActsOnTheViewWhereThePageMayNotCommandIt) {
    struct Case {
        const char* id;
        double before;
        std::vector<std::string> calls;
    };
    // A step is 10 points within 30 to 200 percent, and the old value is brought into the range
    // before the step as well as after it. From 0.1 zooming in gives 30 + 10 = 40, and from 3.0
    // zooming out gives 200 - 10 = 190; from 1.95 the step to 205 is cut to 200. At a limit the
    // zoom is still set again. The find item shows that a refusal touches zooming alone.
    const Case cases[] = {
        {"zoom_in", 1.0, {"zoom vyre 110"}},  {"zoom_in", 1.95, {"zoom vyre 200"}}, {"zoom_in", 2.0, {"zoom vyre 200"}},
        {"zoom_out", 1.0, {"zoom vyre 90"}},  {"zoom_out", 0.35, {"zoom vyre 30"}}, {"zoom_out", 0.3, {"zoom vyre 30"}},
        {"zoom_in", 0.1, {"zoom vyre 40"}},   {"zoom_out", 3.0, {"zoom vyre 190"}}, {"zoom_reset", 1.7, {"zoom vyre 100"}},
        {"zoom_in", 1.1, {"zoom vyre 120"}},  {"find", 1.0, {"evaluate vyre window.vyreFind?.open()"}},
    };
    for (const auto& c : cases) {
        StandIn host;
        host.refused = {"vyre"};
        host.zooms["vyre"] = c.before;
        handle_app_menu_event(host, c.id);
        EXPECT_EQ(host.calls, c.calls) << c.id << " from " << c.before;
    }
    // The window whose page may command it still zooms through the page.
    StandIn host;
    // The refusal belongs to one window: "vyre" is refused, but the focused vyre-1 is the target
    // and is not.
    host.refused = {"vyre"};
    host.focused = "vyre-1";
    handle_app_menu_event(host, "zoom_out");
    EXPECT_EQ(host.calls, std::vector<std::string>{"evaluate vyre-1 typeof zoomOut === 'function' && zoomOut()"});
}

// Tells which keys the menu must take before the page sees them. Both conditions have to hold, a
// zoom item and a window whose page is refused; otherwise the page gets the key first.
TEST(MenuActions, OnlyZoomKeysGoBeforeAPageThatMayNotCommand) {
    StandIn host;
    host.refused = {"vyre"};
    for (const char* id : {"zoom_in", "zoom_out", "zoom_reset"}) {
        EXPECT_TRUE(menu_key_before_page(host, "vyre", id)) << id;
        EXPECT_FALSE(menu_key_before_page(host, "vyre-1", id)) << id;
    }
    for (const char* id : {"reload", "find", "go_back", "copy_url", "print"})
        EXPECT_FALSE(menu_key_before_page(host, "vyre", id)) << id;
}

TEST(MenuAccelerators, AsGtkWritesThem) {
    // The last part is the key and the parts before it are modifiers. Letters become lower case,
    // and signs take their GDK names. In "CmdOrCtrl++" the second plus is the key itself, not a
    // separator. An unknown modifier, an unknown key or an empty text gives no accelerator at all,
    // rather than one with a part left out.
    std::vector<std::pair<const char*, std::optional<std::string>>> cases{
        {"CmdOrCtrl+N", "<Primary>n"},
        {"CmdOrCtrl+Shift+L", "<Primary><Shift>l"},
        {"CmdOrCtrl+Shift+Option+V", "<Primary><Shift><Alt>v"},
        {"CmdOrCtrl+=", "<Primary>equal"},
        {"CmdOrCtrl+-", "<Primary>minus"},
        {"CmdOrCtrl+[", "<Primary>bracketleft"},
        {"CmdOrCtrl+]", "<Primary>bracketright"},
        {"CmdOrCtrl+0", "<Primary>0"},
        {"CmdOrCtrl+Shift+Backspace", "<Primary><Shift>BackSpace"},
        {"CmdOrCtrl++", "<Primary>plus"},
        {"F11", "F11"},
        {"Hyper+N", std::nullopt},
        {"CmdOrCtrl+NoSuchKey", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(shell::gtk_accelerator(text), expected) << text;
}

}  // namespace
}  // namespace vyre
