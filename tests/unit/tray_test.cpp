// The tray's menu per mode and language, the choice of its icon, and what
// its clicks and items do, over a stand-in application and clock.
#include <gtest/gtest.h>

#include <map>

#include "lib/tray.h"
#include "lib/tray_menu.h"

namespace vyre {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Flattens a whole menu into one string, so a single EXPECT_EQ covers ids, labels, state, order
// and separators at once. Every entry ends in "|", and "+key" or " off" would appear for an
// accelerator or a disabled item. The expected strings below have neither, so they also hold the
// menu to enabled items without accelerators.
std::string describe(const std::vector<shell::MenuEntry>& menu) {
    std::string out;
    for (const auto& e : menu) {
        // get_if gives null when the variant holds another alternative, so the branches try one
        // kind after the other. Whatever is neither a plain nor a check item comes out as "-", as
        // a separator does.
        if (auto* i = std::get_if<shell::MenuItem>(&e))
            out += i->id + "=" + i->label + (i->accelerator ? "+key" : "") + (i->enabled ? "" : " off");
        else if (auto* c = std::get_if<shell::MenuCheckItem>(&e))
            out += c->id + "=" + c->label + (c->checked ? "[x]" : "[ ]") + (c->enabled ? "" : " off");
        else
            out += "-";
        out += "|";
    }
    return out;
}

// The two flags work independently: new_window adds the first item, popover adds the check item
// with a separator on either side. Hide, Show and Quit are there in each row, in that order.
TEST(TrayMenu, ItemsPerModeAndLanguage) {
    using L = UiLanguage;
    struct Case {
        L language;
        bool popover, new_window, on_top;
        std::string menu;
    };
    // The second row sets on_top without popover and expects no check item, so the state alone
    // must not bring the item in. The last row repeats the smallest menu in French, which shows
    // that the language changes labels and nothing else.
    std::vector<Case> cases{
        {L::English, false, false, false, "hide_app=Hide|show_app=Show|quit=Quit|"},
        {L::English, false, true, true, "tray_new_window=New Window|hide_app=Hide|show_app=Show|quit=Quit|"},
        {L::English, true, false, true,
         "hide_app=Hide|show_app=Show|-|tray_always_on_top=Always on Top[x]|-|quit=Quit|"},
        {L::English, true, true, false,
         "tray_new_window=New Window|hide_app=Hide|show_app=Show|-|tray_always_on_top=Always on Top[ ]|-|quit=Quit|"},
        {L::SimplifiedChinese, true, true, false,
         "tray_new_window=新建窗口|hide_app=隐藏|show_app=显示|-|tray_always_on_top=窗口置顶[ ]|-|quit=退出|"},
        {L::TraditionalChinese, true, true, false,
         "tray_new_window=新增視窗|hide_app=隱藏|show_app=顯示|-|tray_always_on_top=視窗置頂[ ]|-|quit=結束|"},
        {L::German, true, true, false,
         "tray_new_window=Neues Fenster|hide_app=Ausblenden|show_app=Einblenden|-|"
         "tray_always_on_top=Immer im Vordergrund[ ]|-|quit=Beenden|"},
        {L::French, true, true, false,
         "tray_new_window=Nouvelle fenêtre|hide_app=Masquer|show_app=Afficher|-|"
         "tray_always_on_top=Toujours au premier plan[ ]|-|quit=Quitter|"},
        {L::French, false, false, false, "hide_app=Masquer|show_app=Afficher|quit=Quitter|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(build_tray_menu({c.language, c.popover, c.new_window, c.on_top})), c.menu)
            << int(c.language) << " popover " << c.popover;
}

// A resource that exists but fails to load is an error and does not fall through, while one that
// is absent from disk gives way to the path. A path that fails to load is passed over quietly for
// the window icon. With nothing left the result is a success that holds a default TrayIconChoice.
TEST(TrayIcon, ResourceThenPathThenWindowIconThenNone) {
    using K = TrayIconChoice::Kind;
    // The resource name is joined to the folder of this program path: "/opt/app/bin/app" with
    // "icons/t.png" gives "/opt/app/bin/icons/t.png". no_exe makes the lookup fail, and its text
    // must come back unchanged as the error.
    auto exe = [] { return Result<std::filesystem::path>(std::filesystem::path("/opt/app/bin/app")); };
    auto no_exe = [] { return Result<std::filesystem::path>(fail("no /proc")); };
    struct Case {
        const char* name;
        std::optional<std::string> resource;
        std::function<Result<std::filesystem::path>()> executable;
        std::string path;
        bool window_icon;
        std::vector<std::string> loadable;
        // nullopt means the call must fail with the text in error. That differs from
        // TrayIconChoice{}, which is a successful answer of no icon.
        std::optional<TrayIconChoice> choice;
        std::string error;
    };
    std::vector<Case> cases{
        {"resource beside the program", "tray.png", exe, "/p.png", true, {"/opt/app/bin/tray.png", "/p.png"},
         TrayIconChoice{K::File, "/opt/app/bin/tray.png"}, ""},
        {"resource in a folder beside it", "icons/t.png", exe, "", false, {"/opt/app/bin/icons/t.png"},
         TrayIconChoice{K::File, "/opt/app/bin/icons/t.png"}, ""},
        {"resource that does not load", "tray.png", exe, "/p.png", true, {"/p.png"}, std::nullopt,
         "Could not load bundled system tray icon /opt/app/bin/tray.png: cannot read"},
        {"resource without the program's path", "tray.png", no_exe, "/p.png", true, {"/p.png"}, std::nullopt,
         "no /proc"},
        // Run from a layout that ships no such file: the path, then the window icon.
        {"resource not beside the program", "absent.png", exe, "/p.png", true, {"/p.png"},
         TrayIconChoice{K::File, "/p.png"}, ""},
        {"resource and path missing", "absent.png", exe, "", true, {}, TrayIconChoice{K::WindowIcon, {}}, ""},
        {"path", std::nullopt, exe, "/p.png", true, {"/p.png"}, TrayIconChoice{K::File, "/p.png"}, ""},
        {"path that does not load", std::nullopt, exe, "/p.png", true, {}, TrayIconChoice{K::WindowIcon, {}}, ""},
        {"path that does not load, no window icon", std::nullopt, exe, "/p.png", false, {}, TrayIconChoice{}, ""},
        {"nothing set", std::nullopt, exe, "", true, {"/p.png"}, TrayIconChoice{K::WindowIcon, {}}, ""},
        {"no icon at all", std::nullopt, exe, "", false, {}, TrayIconChoice{}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> tried;
        // The "cannot read" given here reappears at the end of the third row's expected message,
        // so the loader's own reason has to be carried through behind the path.
        auto load = [&](const std::filesystem::path& p) -> Result<void> {
            tried.push_back(p);
            for (const auto& ok : c.loadable)
                if (p == ok) return {};
            return fail("cannot read");
        };
        // Existence and loading are answered apart, because they lead to different results.
        // "tray.png" exists without being loadable in the third row and gives an error;
        // "absent.png" does not exist and lets the choice move on.
        auto exists = [](const std::filesystem::path& p) { return p.filename() != "absent.png"; };
        auto got = choose_tray_icon({c.resource, c.executable, c.path, c.window_icon, exists}, load);
        // ASSERT_TRUE leaves the test on a failure, so *got is not read from a failed Result. The
        // streamed got.error() is evaluated only when the assertion fails.
        if (c.choice) {
            ASSERT_TRUE(got) << c.name << ": " << got.error();
            EXPECT_EQ(*got, *c.choice) << c.name << " gave " << got->file;
        } else {
            ASSERT_FALSE(got) << c.name;
            EXPECT_EQ(got.error(), c.error) << c.name;
        }
    }
}

// Actions are written to calls in the order they arrive, so a test can compare the whole sequence.
// Questions answer from the fields and leave no entry. Showing and hiding do not change the
// visibility fields: they stay as the test set them for the whole event.
struct StandIn : TrayHost {
    bool main_visible = false, any_visible = false, on_top = false;
    std::vector<std::string> calls;

    bool main_window_visible() override { return main_visible; }
    bool any_window_visible() override { return any_visible; }
    void hide_application() override { calls.push_back("hide app"); }
    void unhide_application() override { calls.push_back("unhide app"); }
    void hide_all_windows() override { calls.push_back("hide all"); }
    void show_all_windows() override { calls.push_back("show all"); }
    void toggle_all_windows() override { calls.push_back("toggle"); }
    // The coordinates are cut to int so that they print as "40,2" and not with decimals.
    void place_popover_under_tray(const window::IconRect& r) override {
        calls.push_back("under " + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)));
    }
    void place_window_near_tray(const window::IconRect& r) override {
        calls.push_back("near " + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)));
    }
    void prepare_popover_show() override { calls.push_back("prepare"); }
    void open_new_window() override { calls.push_back("new window"); }
    bool target_always_on_top() override { return on_top; }
    // Unlike the show and hide calls this one updates its field, so target_always_on_top() gives
    // the new state if it is asked again during the same event.
    void set_every_window_always_on_top(bool on) override {
        on_top = on;
        calls.push_back(std::string("on top ") + (on ? "on" : "off"));
    }
    void set_tray_mark(bool on) override { calls.push_back(std::string("tray mark ") + (on ? "on" : "off")); }
    void sync_always_on_top_marks() override { calls.push_back("sync marks"); }
    // The flags are written as a plain decimal number, which lets the quit rows below tell the
    // modes apart by the saved value.
    void save_window_state(std::uint32_t flags) override { calls.push_back("save " + std::to_string(flags)); }
    void exit(int status) override { calls.push_back("exit " + std::to_string(status)); }
};

// All clicks carry the same icon rectangle, with x 40 and y 2. That is where "under 40,2" and
// "near 40,2" in the expected calls come from.
TrayClick click(TrayClick::Button b, TrayClick::State s) { return {b, s, {40, 2, 24, 24}}; }

// Clicking the icon takes the focus from an open popover, which may hide it before the click is
// handled. The press therefore notes whether the popover hid just before, and the release reads
// that note. Without it the release would find the popover hidden and open it again.
TEST(TrayClicks, PopoverPressAndReleaseAgainstTheLastBlurHide) {
    using B = TrayClick::Button;
    using S = TrayClick::State;
    // All times are counted from this one instant and passed in, so nothing sleeps and the 249ms
    // and 250ms rows fall exactly on either side of the limit.
    const Clock::time_point t0 = Clock::now();
    struct Case {
        const char* name;
        bool main_visible;
        std::optional<Clock::duration> blur_before_press;  // how long before the press the popover hid
        bool pressed;                                     // a press came before the release
        std::vector<std::string> calls;
    };
    // The grace ends at 250ms exactly: 249ms still counts as hidden by the click, 250ms does not.
    // When a release arrives without a press, its own time is measured against the blur instead,
    // so 100ms does nothing and 1s shows the popover. A visible popover is hidden and no blur time
    // is needed.
    std::vector<Case> cases{
        {"hidden a while: shown under the icon", false, 5s, true, {"unhide app", "under 40,2", "show all"}},
        {"never hidden by a blur", false, std::nullopt, true, {"unhide app", "under 40,2", "show all"}},
        {"hidden by this very click", false, 100ms, true, {}},
        {"hidden just inside the grace", false, 249ms, true, {}},
        {"hidden just outside the grace", false, 250ms, true, {"unhide app", "under 40,2", "show all"}},
        {"visible: hidden", true, std::nullopt, true, {"hide app"}},
        {"release without press, blur recent", false, 100ms, false, {}},
        {"release without press, blur old", false, 1s, false, {"unhide app", "under 40,2", "show all"}},
    };
    for (const auto& c : cases) {
        StandIn host;
        host.main_visible = c.main_visible;
        Startup startup;
        TrayPress press;
        // In the 100ms row the popover hid at t0 - 100ms. The press at t0 is within the grace, but
        // the release at t0 + 300ms comes 400ms after the hide, so judging by the release's time
        // would show the popover.
        if (c.blur_before_press) startup.last_blur_hide = t0 - *c.blur_before_press;
        TrayModes popover{true, true, false};
        if (c.pressed) handle_tray_click(host, startup, press, popover, click(B::Left, S::Down), t0);
        // The press may only leave its note in press. A host call or a claim at this point would
        // mean that the click acted before the button came up.
        EXPECT_TRUE(host.calls.empty()) << c.name << ": the press acted";
        EXPECT_FALSE(startup.initial_show_claimed) << c.name;
        // The release comes later than the grace: only the press's record
        // may tell that the blur came from this click.
        handle_tray_click(host, startup, press, popover, click(B::Left, S::Up), c.pressed ? t0 + 300ms : t0);
        EXPECT_EQ(host.calls, c.calls) << c.name;
        // Holds for every row, also for those where the release makes no call: the claim belongs
        // to the left release, not to a window being shown.
        EXPECT_TRUE(startup.initial_show_claimed) << c.name;
        // Both records must be gone after the release. If either stayed, a later click could be
        // taken for one that had just hidden the popover.
        EXPECT_FALSE(startup.last_blur_hide) << c.name << ": the release clears the blur hide";
        EXPECT_FALSE(press.release_hides) << c.name << ": the release clears the press";
    }
}

// Press and release go through the same Startup and TrayPress, so a note left by the press of
// another button would still be seen at its release.
TEST(TrayClicks, PopoverIgnoresOtherButtons) {
    for (auto b : {TrayClick::Button::Right, TrayClick::Button::Middle}) {
        StandIn host;
        Startup startup;
        TrayPress press;
        TrayModes popover{true, true, false};
        for (auto s : {TrayClick::State::Down, TrayClick::State::Up})
            handle_tray_click(host, startup, press, popover, click(b, s), Clock::now());
        EXPECT_TRUE(host.calls.empty());
        EXPECT_FALSE(startup.initial_show_claimed);
        EXPECT_FALSE(press.release_hides);
    }
}

// Outside popover mode the press is ignored and a left release toggles all windows, whatever their
// visibility. Accessory mode adds one step when no window shows: the window is placed near the
// icon before the toggle, so that it is already in position when it appears.
TEST(TrayClicks, OtherModesToggleOnALeftRelease) {
    using B = TrayClick::Button;
    using S = TrayClick::State;
    struct Case {
        const char* name;
        bool accessory, any_visible;
        TrayClick click;
        std::vector<std::string> calls;
    };
    // The "right" row has accessory set and no window visible, the very state in which a left
    // release places the window. Its empty list shows that the button is checked before the
    // placing.
    std::vector<Case> cases{
        {"plain", false, false, click(B::Left, S::Up), {"toggle"}},
        {"plain, a window shows", false, true, click(B::Left, S::Up), {"toggle"}},
        {"accessory, all hidden: placed first", true, false, click(B::Left, S::Up), {"near 40,2", "toggle"}},
        {"accessory, a window shows", true, true, click(B::Left, S::Up), {"toggle"}},
        {"press", false, false, click(B::Left, S::Down), {}},
        {"right", true, false, click(B::Right, S::Up), {}},
        {"middle", false, false, click(B::Middle, S::Up), {}},
    };
    for (const auto& c : cases) {
        StandIn host;
        host.any_visible = c.any_visible;
        Startup startup;
        TrayPress press;
        handle_tray_click(host, startup, press, {false, c.accessory, false}, c.click, Clock::now());
        EXPECT_EQ(host.calls, c.calls) << c.name;
        // Here the claim goes with the rows that act, so an ignored press or button must leave it
        // unset. load() takes out the plain bool for EXPECT_EQ to compare and print.
        EXPECT_EQ(startup.initial_show_claimed.load(), !c.calls.empty()) << c.name;
    }
}

// Hide and Show depend on the mode. Popover mode hides the application as a whole where the plain
// mode hides its windows, and showing a popover that is hidden needs "prepare" before "show all".
// One already visible skips that step.
TEST(TrayMenuEvents, EachItemPerMode) {
    struct Case {
        const char* id;
        TrayModes modes;
        bool main_visible, on_top;
        std::vector<std::string> calls;
        // Whether the item claims the initial show. Of the ids in this table hide_app and show_app
        // do, while the on-top item does not, even where it brings the popover up.
        bool claims;
    };
    const TrayModes plain{false, false, false}, popover{true, true, false}, fullscreen{false, false, true};
    // Switching on-top on also shows a hidden popover; switching it off, a visible popover or the
    // plain mode leave the windows as they are. The marks are synced last, once the new state is
    // in place. Quit saves before it exits, with a value that depends on the mode. An id the tray
    // does not know, such as "always_on_top" without its prefix or an empty one, does nothing.
    std::vector<Case> cases{
        {"tray_new_window", plain, false, false, {"new window"}, false},
        {"hide_app", plain, true, false, {"hide all"}, true},
        {"hide_app", popover, true, false, {"hide app"}, true},
        {"show_app", plain, false, false, {"show all"}, true},
        {"show_app", popover, false, false, {"prepare", "show all"}, true},
        {"show_app", popover, true, false, {"show all"}, true},
        {"tray_always_on_top", popover, false, false,
         {"on top on", "tray mark on", "prepare", "show all", "sync marks"}, false},
        {"tray_always_on_top", popover, true, false, {"on top on", "tray mark on", "sync marks"}, false},
        {"tray_always_on_top", popover, false, true, {"on top off", "tray mark off", "sync marks"}, false},
        {"tray_always_on_top", plain, false, false, {"on top on", "tray mark on", "sync marks"}, false},
        {"quit", popover, true, false, {"save 1", "exit 0"}, false},
        {"quit", fullscreen, true, false, {"save 63", "exit 0"}, false},
        {"quit", plain, true, false, {"save 31", "exit 0"}, false},
        {"always_on_top", plain, true, false, {}, false},
        {"", popover, true, false, {}, false},
    };
    for (const auto& c : cases) {
        StandIn host;
        host.main_visible = c.main_visible;
        // This is the state before the event, and the item flips it: a row with on_top false
        // expects "on top on", one with true expects "on top off".
        host.on_top = c.on_top;
        Startup startup;
        handle_tray_menu_event(host, startup, c.modes, c.id);
        EXPECT_EQ(host.calls, c.calls) << c.id << " popover " << c.modes.popover_mode;
        EXPECT_EQ(startup.initial_show_claimed.load(), c.claims) << c.id;
    }
}

}  // namespace
}  // namespace vyre
