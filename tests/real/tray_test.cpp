// The tray as a panel sees it: a stand-in StatusNotifierWatcher on the
// test's bus takes the item, reads its menu over dbusmenu and clicks.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

#include "support/desktop_peers.h"
#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/window_manager.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;

// Plays the panel's part over D-Bus and watches the result on the X server. A test makes its
// TrayWatcher before the Program, so that the item finds a watcher to register with, and
// wait_for_item then gives the name that the helpers address. The helpers read the menu, click an
// entry by its label or activate the icon; the effect is seen in the window's state, the log or
// the saved files. Clicks toggle, so each one is followed by a wait for its effect before the
// next.
constexpr int kSitePort = 47801;  // tests/configs/base.json
constexpr const char* kItem = "org.kde.StatusNotifierItem";
constexpr const char* kMenu = "com.canonical.dbusmenu";

// One menu entry as read over the bus. Properties the reply leaves out keep their defaults, so a
// state of -1 means that none was given.
struct Entry {
    int id = 0;
    std::string label, type, toggle;
    int state = -1;
};

// Flattens a menu to one line for comparison, with a bar after each entry: Hide, a separator and
// an unchecked Always on Top give "Hide|-|Always on Top[ ]|". Only state 1 counts as checked; 0
// and an absent state both read as unchecked.
std::string describe(const std::vector<Entry>& menu) {
    std::string out;
    for (const auto& e : menu) {
        out += e.type == "separator" ? "-" : e.label;
        if (e.toggle == "checkmark") out += e.state == 1 ? "[x]" : "[ ]";
        out += "|";
    }
    return out;
}

class Tray : public ::testing::Test {
protected:
    Session session;
    HttpServer site{kSitePort};
    X11 x;

    void SetUp() override {
        site.page("/", test_page("<p>tray</p>", "Tray"));
        accept_reports(site);
    }
    // LANGUAGE is set in the test's own process, from which the programs inherit it. Removing it
    // here works even when an assertion ended the test early, so no later test runs in a leftover
    // language.
    void TearDown() override { unsetenv("LANGUAGE"); }

    bool visible(Program& p) {
        auto w = x.only_app_window(p.pid());
        return w && w->viewable;
    }

    // Asks for the tree from the root, id 0, with depth -1 for all levels and an empty name list
    // for all properties. Only the root's direct children are returned; deeper levels are dropped.
    // A failed call is recorded as a failure and gives an empty menu.
    static std::vector<Entry> layout(const TrayWatcher& watcher, const std::string& item) {
        std::string error;
        GVariant* reply = watcher.call(item, "/MenuBar", kMenu, "GetLayout",
                                       g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), &error);
        EXPECT_TRUE(reply) << error;
        std::vector<Entry> out;
        if (!reply) return out;
        GVariant* root = nullptr;
        guint revision = 0;
        g_variant_get(reply, "(u@(ia{sv}av))", &revision, &root);
        // The root is a triple of id, properties and children, so index 2 is the list of entries.
        GVariant* children = g_variant_get_child_value(root, 2);
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            // Each child is wrapped in a variant of its own and has to be unwrapped before its
            // triple can be read.
            GVariant* boxed = g_variant_get_child_value(children, i);
            GVariant* child = g_variant_get_variant(boxed);
            Entry e;
            GVariant* props = nullptr;
            g_variant_get(child, "(i@a{sv}av)", &e.id, &props, nullptr);
            // The &s format lends a pointer into props without copying, so the text must be in the
            // Entry before props is released below.
            const gchar* s = nullptr;
            if (g_variant_lookup(props, "label", "&s", &s)) e.label = s;
            if (g_variant_lookup(props, "type", "&s", &s)) e.type = s;
            if (g_variant_lookup(props, "toggle-type", "&s", &s)) e.toggle = s;
            // The lookup leaves its target alone when the property is absent, which keeps the -1.
            g_variant_lookup(props, "toggle-state", "i", &e.state);
            out.push_back(e);
            g_variant_unref(props);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(root);
        g_variant_unref(reply);
        return out;
    }

    // Reads the menu anew at each call, so the id sent is the current one. The label must match
    // exactly, in the language the program runs in, and the first match is taken. A failure here
    // ends only this helper; the calling test goes on.
    static void choose(const TrayWatcher& watcher, const std::string& item, const std::string& label) {
        for (const Entry& e : layout(watcher, item))
            if (e.label == label) {
                std::string error;
                GVariant* reply = watcher.call(item, "/MenuBar", kMenu, "Event",
                                               g_variant_new("(isvu)", e.id, "clicked", g_variant_new_string(""), 0u),
                                               &error);
                ASSERT_TRUE(reply) << error;
                g_variant_unref(reply);
                return;
            }
        FAIL() << "no item " << label;
    }

    // The point is where the panel says the click fell. The popover tests rely on it for the
    // position of the window.
    static void activate(const TrayWatcher& watcher, const std::string& item, int px, int py) {
        std::string error;
        GVariant* reply =
            watcher.call(item, "/StatusNotifierItem", kItem, "Activate", g_variant_new("(ii)", px, py), &error);
        ASSERT_TRUE(reply) << error;
        g_variant_unref(reply);
    }
};

TEST_F(Tray, TheItemRegistersAndItsMenuIsInTheUsersLanguage) {
    struct Case {
        const char* config;
        const char* language;
        std::string menu;
        int icon_width;  // the picture the item offers; 0: none
    };
    // "tray" names the icon beside the program; "tray_popover" names none;
    // "tray_resource_elsewhere" names one that is not there, which is passed over.
    std::vector<Case> cases{
        {"tray", "de_DE", "Ausblenden|Einblenden|Beenden|", 16},
        {"tray", "fr", "Masquer|Afficher|Quitter|", 16},
        {"tray_popover", "zh_TW", "隱藏|顯示|-|視窗置頂[ ]|-|結束|", 0},
        {"tray_popover", "en", "Hide|Show|-|Always on Top[ ]|-|Quit|", 0},
        {"tray_resource_elsewhere", "en", "Hide|Show|Quit|", 0},
    };
    // Watcher and program are made afresh for each case, and the language is set before the
    // program starts, since a running process would not see the change.
    for (const auto& c : cases) {
        TrayWatcher watcher;
        setenv("LANGUAGE", c.language, 1);
        Program app(test_program(c.config));
        auto item = watcher.wait_for_item(20s);
        ASSERT_TRUE(item) << c.config << " " << c.language << "\n" << app.standard_error();
        EXPECT_TRUE(item->starts_with("org.kde.StatusNotifierItem-")) << *item;
        EXPECT_EQ(describe(layout(watcher, *item)), c.menu) << c.config << " " << c.language;
        EXPECT_NE(app.standard_error().find("[Vyre] Status icon: a StatusNotifierItem"), std::string::npos)
            << app.standard_error();
        EXPECT_EQ(watcher.icon_width(*item), c.icon_width) << c.config;
        bool said_no_icon = app.standard_error().find("[Vyre] No tray icon available; tray will build without an "
                                                      "icon.\n") != std::string::npos;
        // Checked both ways: the notice must appear when no picture is offered and must be absent
        // when one is.
        EXPECT_EQ(said_no_icon, c.icon_width == 0) << app.standard_error();
    }
}

// A panel may read the menu inside the registration call: by then it is served.
TEST_F(Tray, TheMenuIsServedWhenTheItemRegisters) {
    for (const char* config : {"tray", "tray_popover"}) {
        // The argument makes the watcher read the menu during the registration call, and the
        // results are collected below.
        TrayWatcher watcher(true);
        Program app(test_program(config));
        ASSERT_TRUE(watcher.wait_for_item(20s)) << config << "\n" << app.standard_error();
        auto menus = watcher.menus_at_registration();
        ASSERT_EQ(menus.size(), 1u) << config;
        EXPECT_EQ(menus[0].error, "") << config;
        // Three is the length of the shorter menu, Hide, Show and Quit; the popover's has more.
        EXPECT_GE(menus[0].entries, 3) << config;
    }
}

TEST_F(Tray, HideShowAndQuitFromTheMenu) {
    TrayWatcher watcher;
    Program app(test_program("tray"));
    auto item = watcher.wait_for_item(20s);
    ASSERT_TRUE(item) << app.standard_error();
    // Without this wait, Hide could arrive before the first show and the window would come up
    // afterwards.
    ASSERT_TRUE(wait_until([&] { return visible(app); }, 20s)) << app.standard_error();
    choose(watcher, *item, "Hide");
    EXPECT_TRUE(wait_until([&] { return !visible(app); }, 5s)) << "Hide left the window";
    choose(watcher, *item, "Show");
    EXPECT_TRUE(wait_until([&] { return visible(app); }, 5s)) << "Show did not bring it back";
    choose(watcher, *item, "Quit");
    EXPECT_EQ(app.wait_exit(10s), 0) << app.standard_error();
    // Read only after the program has ended, so the file is in its final state. The window was
    // shown again before Quit, which is why visible must be true.
    std::ifstream in(session.app_data_dir() / "window-state.json");
    auto state = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(state.contains("vyre")) << state.dump();
    // Saved as the tray's Quit saves: visibility too.
    EXPECT_EQ(state["vyre"].value("visible", false), true) << state.dump();
}

TEST_F(Tray, ActivateTogglesTheWindows) {
    TrayWatcher watcher;
    Program app(test_program("tray"));
    auto item = watcher.wait_for_item(20s);
    ASSERT_TRUE(item) << app.standard_error();
    ASSERT_TRUE(wait_until([&] { return visible(app); }, 20s)) << app.standard_error();
    // The same click is sent twice, so the outcome depends on the window's state alone: the first
    // hides it, the second shows it.
    activate(watcher, *item, 10, 10);
    EXPECT_TRUE(wait_until([&] { return !visible(app); }, 5s)) << "the click did not hide the window";
    activate(watcher, *item, 10, 10);
    EXPECT_TRUE(wait_until([&] { return visible(app); }, 5s)) << "the click did not show the window";
}

// Under a window manager, which places a window that maps anew unless it
// is told where: each click shows the popover under its own point.
TEST_F(Tray, PopoverShowsUnderThePointClicked) {
    WindowManager wm{session};
    TrayWatcher watcher;
    Program app(test_program("tray_popover"));
    auto item = watcher.wait_for_item(20s);
    ASSERT_TRUE(item) << app.standard_error();
    ASSERT_TRUE(wait_until([&] { return visible(app); }, 20s)) << app.standard_error();
    // Two points far apart, so a position kept from the first showing cannot pass for the second.
    for (int px : {500, 200}) {
        SCOPED_TRACE(px);
        // The popover is already shown when each round begins, so it takes one click to hide it
        // and another to show it at the new point.
        activate(watcher, *item, px, 3);
        ASSERT_TRUE(wait_until([&] { return !visible(app); }, 5s)) << "a click on a shown popover hides it";
        activate(watcher, *item, px, 3);
        ASSERT_TRUE(wait_until([&] { return visible(app); }, 5s)) << app.standard_error();
        // Its frame centred under the one-pixel icon at the point, 6 pixels
        // below it.
        std::optional<XWindowInfo> w;
        // Hides the function of the same name within this loop, and describes the window as last
        // polled.
        auto describe = [&] {
            return w ? std::to_string(w->x - w->frame_left) + "," + std::to_string(w->y - w->frame_top) + " " +
                           std::to_string(w->width)
                     : std::string("no window");
        };
        EXPECT_TRUE(wait_until(
            [&] {
                w = x.only_app_window(app.pid());
                // For a click at x 500 and a width of 300, the frame's left edge must be at 350,
                // give or take one for rounding. Vertically, the click at 3, one pixel of icon and
                // the gap of 6 make 10.
                return w && w->viewable && std::abs(w->x - w->frame_left + w->width / 2 - px) <= 1 &&
                       w->y - w->frame_top == 10;
            },
            5s))
            << describe();
    }
}

// The popover shows on the desktop in use, wherever it was shown before, and
// stays off the task bar and the pager.
TEST_F(Tray, ThePopoverShowsOnTheDesktopInUse) {
    WindowManager wm{session};
    TrayWatcher watcher;
    Program app(test_program("tray_popover"));
    auto item = watcher.wait_for_item(20s);
    ASSERT_TRUE(item) << app.standard_error();
    ASSERT_TRUE(wait_until([&] { return visible(app); }, 20s)) << app.standard_error();
    // The id is kept for the whole test, which therefore also relies on the popover being hidden
    // and shown as the same window, not made anew.
    const unsigned long id = x.only_app_window(app.pid())->id;
    EXPECT_TRUE(x.has_wm_state(id, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(x.has_wm_state(id, "_NET_WM_STATE_SKIP_PAGER"));
    // Returns the output with its newline, hence the newline in each comparison. If the command
    // cannot be started the result is empty and matches none of them.
    auto run = [](const std::string& command) {
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[64];
            while (fgets(buffer, sizeof buffer, p)) out += buffer;
            pclose(p);
        }
        return out;
    };
    for (int desktop : {1, 2}) {
        SCOPED_TRACE(desktop);
        activate(watcher, *item, 500, 3);
        ASSERT_TRUE(wait_until([&] { return !visible(app); }, 5s));
        ASSERT_EQ(std::system(("xdotool set_desktop " + std::to_string(desktop)).c_str()), 0);
        // The switch takes effect in its own time; a click sent too early would show the popover
        // on the desktop being left.
        ASSERT_TRUE(wait_until([&] { return run("xdotool get_desktop") == std::to_string(desktop) + "\n"; }, 5s));
        activate(watcher, *item, 500, 3);
        ASSERT_TRUE(wait_until([&] { return visible(app); }, 5s)) << app.standard_error();
        const std::string where = "xdotool get_desktop_for_window " + std::to_string(id);
        EXPECT_TRUE(wait_until([&] { return run(where) == std::to_string(desktop) + "\n"; }, 5s)) << run(where);
        // The window has to come to the user: raising it by switching back to its old desktop
        // would satisfy the check before this one only by accident of timing.
        EXPECT_EQ(run("xdotool get_desktop"), std::to_string(desktop) + "\n") << "the desktop in use changed";
    }
    // Left shown on desktop 2, it is out of sight on desktop 3: a click brings
    // it there instead of hiding it.
    ASSERT_EQ(std::system("xdotool set_desktop 3"), 0);
    ASSERT_TRUE(wait_until([&] { return run("xdotool get_desktop") == "3\n"; }, 5s));
    // One click, where the rounds above needed two: the window was not hidden before the switch.
    activate(watcher, *item, 500, 3);
    const std::string where = "xdotool get_desktop_for_window " + std::to_string(id);
    EXPECT_TRUE(wait_until([&] { return run(where) == "3\n"; }, 5s)) << run(where);
    EXPECT_TRUE(visible(app));
    EXPECT_EQ(run("xdotool get_desktop"), "3\n");
}

TEST_F(Tray, StartToTrayWaitsForTheTray) {
    TrayWatcher watcher;
    Program app(test_program("start_to_tray"));
    auto item = watcher.wait_for_item(20s);
    ASSERT_TRUE(item) << app.standard_error();
    // The page is requested although no window is on the screen, so staying hidden does not delay
    // the load.
    ASSERT_TRUE(site.wait_for("/", 20s)) << app.standard_error();
    std::this_thread::sleep_for(4s);  // past the page's load and the deferred first show
    EXPECT_FALSE(visible(app)) << "the window did not wait for the tray";
    // Showing it now proves that the window was there and waiting, which the check above cannot
    // tell from having no window.
    activate(watcher, *item, 10, 10);
    EXPECT_TRUE(wait_until([&] { return visible(app); }, 5s)) << app.standard_error();
}

TEST_F(Tray, WithoutAWatcherTheXEmbedIconStandsIn) {
    // No watcher is made in this test. The log line tells which kind of icon was chosen, and the
    // window must show as usual.
    Program app(test_program("tray"));
    EXPECT_TRUE(wait_until([&] { return visible(app); }, 20s)) << app.standard_error();
    EXPECT_NE(app.standard_error().find("[Vyre] Status icon: XEmbed, as no StatusNotifierWatcher runs"),
              std::string::npos)
        << app.standard_error();
    EXPECT_TRUE(app.running());
}

}  // namespace
}  // namespace vyre::test
