// The action of an extension is its item in the Extensions menu: a choice
// opens its popup, sized to the popup's content, or fires onClicked; what
// the extension sets shows in the item, as a screen reader reads it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>

#include "support/accessibility.h"
#include "support/extension_test.h"
#include "support/window_manager.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Menus from the left: the application's, File, Edit, View, Navigation, Extensions.
constexpr const char* kToExtensions = "F10 Right Right Right Right Right";

class ExtensionAction : public ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        // The tests find the menu by its English label "Extensions", so the language is fixed
        // here, before any test body starts a program.
        setenv("LANGUAGE", "en", 1);
        // The program's menu as assistive technology sees it.
        unsetenv("NO_AT_BRIDGE");
        site.page("/", test_page("<p>home</p>"));
    }

    // F10 and five Rights lead from the first menu to the sixth; item_keys go on from there, so
    // "Down" picks the first item and "Down Down" the second. The assertion for a zero window
    // leaves only this helper, and the calling test runs on.
    void choose(unsigned long window, const std::string& item_keys) {
        ASSERT_NE(window, 0u);
        x.type_keys(window, std::string(kToExtensions) + " " + item_keys + " Return");
    }

    // The Extensions submenu once `done` holds for it.
    std::vector<Accessibility::MenuItem> items_when(Program& app, const std::function<bool(const std::vector<Accessibility::MenuItem>&)>& done) {
        std::vector<Accessibility::MenuItem> items;
        // The wait's result is dropped on purpose of the return value: after 20 seconds without a
        // match the last items read are returned, and the caller's assertions show what the menu
        // held.
        wait_until(
            [&] {
                items = Accessibility().menu_items(app.pid(), "Extensions");
                return done(items);
            },
            20s);
        return items;
    }

    // A snapshot of the program's viewable windows with exactly this title; callers poll it when a
    // window may still be opening or changing size.
    std::vector<XWindowInfo> shown_titled(Program& app, const std::string& title) {
        std::vector<XWindowInfo> out;
        for (const auto& w : x.top_windows(app.pid()))
            if (w.viewable && w.title == title) out.push_back(w);
        return out;
    }
};

// One line per item, with its state after the label: a disabled item labelled "Beacon lit (1)"
// gives "Beacon lit (1) (disabled)". The number in brackets belongs to the label itself. No items
// give an empty string.
std::string labels(const std::vector<Accessibility::MenuItem>& items) {
    std::string out;
    for (const auto& i : items)
        out += i.label + (i.sensitive ? "" : " (disabled)") + (i.visible ? "" : " (hidden)") + "\n";
    return out;
}

TEST_F(ExtensionAction, AnActionWithoutPopupHearsTheClickAndItsItemShowsTitleAndBadge) {
    WindowManager wm{session};
    install("beacon");
    Program app(test_program("site"));
    unsigned long main = x.wait_for_shown_app_window(app.pid(), 20s);
    json ready = report("ready", app);
    EXPECT_EQ(ready["title"], "Light the beacon") << ready.dump();
    EXPECT_EQ(ready["popup"], "") << ready.dump();
    EXPECT_EQ(ready["colour"], json({204, 0, 0, 255})) << ready.dump();
    EXPECT_EQ(ready["otherColour"], json({217, 0, 0, 255})) << ready.dump();
    // Any answer but "resolved" passes here, while the error for the unknown tab above all has its
    // exact text compared below.
    EXPECT_NE(ready["badColour"], "resolved") << ready.dump();
    EXPECT_EQ(ready["noTab"], "No tab with id: 999") << ready.dump();
    EXPECT_NE(ready["outside"], "resolved") << ready.dump();
    EXPECT_EQ(ready["icon"], "resolved") << ready.dump();
    EXPECT_EQ(ready["pageAction"], "undefined") << ready.dump();
    EXPECT_EQ(ready["action"], "undefined") << ready.dump();

    // Its item bears its name, not the manifest's title.
    auto items = items_when(app, [](const auto& i) { return !i.empty(); });
    // Asserted rather than expected, as items[0] is read next.
    ASSERT_EQ(items.size(), 1u) << labels(items) << app.standard_error();
    EXPECT_EQ(items[0].label, "Beacon");
    EXPECT_TRUE(items[0].sensitive);

    choose(main, "Down");
    json clicked = report("clicked", app);
    EXPECT_EQ(clicked["n"], 1);
    EXPECT_EQ(clicked["tabId"], ready["tabId"]) << clicked.dump();
    EXPECT_EQ(clicked["url"], site.url("/")) << clicked.dump();
    EXPECT_EQ(clicked["active"], true) << clicked.dump();
    json lit = report("lit", app);
    // A list of name and value pairs becomes a JSON object, and the comparison covers it whole: an
    // extra or missing key fails too. The last value, read apart from the tab, is still empty.
    EXPECT_EQ(lit, json({{"title", "Beacon lit"}, {"badge", "1"}, {"everywhere", ""}})) << lit.dump();
    // The menu is read from another process than the report, so the test waits for the label to
    // change instead of reading it once.
    items = items_when(app, [](const auto& i) { return i.size() == 1 && i[0].label != "Beacon"; });
    EXPECT_EQ(labels(items), "Beacon lit (1)\n") << app.standard_error();
    EXPECT_TRUE(shown_titled(app, "Beacon").empty()) << "a window opened for an action without a popup";

    // Disabled for the active tab, its item cannot be chosen.
    choose(main, "Down");
    json disabled = report("disabled", app);
    // The action is off for the tab yet still on everywhere else, so the two answers differ.
    EXPECT_EQ(disabled, json({{"tab", false}, {"everywhere", true}})) << disabled.dump();
    items = items_when(app, [](const auto& i) { return i.size() == 1 && !i[0].sensitive; });
    EXPECT_EQ(labels(items), "Beacon lit (1) (disabled)\n");
}

// Both the options page and the popup have windows titled "Pocket". The options window is opened
// first and its id kept, so that the popup can be told from it by id.
TEST_F(ExtensionAction, APopupWindowTakesItsContentsSizeAndFollowsIt) {
    WindowManager wm{session};
    install("pocket");
    Program app(test_program("site"));
    unsigned long main = x.wait_for_shown_app_window(app.pid(), 20s);
    ASSERT_TRUE(site.wait_for("/", 20s)) << app.standard_error();

    // The options page keeps the fixed size.
    choose(main, "Down Down");
    report("options", app);
    std::optional<XWindowInfo> options;
    ASSERT_TRUE(wait_until(
        [&] {
            auto shown = shown_titled(app, "Pocket");
            // The window is kept only when it is the single one of that title, which leaves no
            // doubt that it is the options page.
            if (shown.size() == 1) options = shown.front();
            return options.has_value();
        },
        10s));
    EXPECT_EQ(options->width, 420);
    EXPECT_EQ(options->height, 620);

    choose(main, "Down");
    json popup = report("popup", app);
    EXPECT_EQ(popup["href"], "webkit-extension://pocket/popup.html");
    unsigned long popup_window = 0;
    // Waits for a "Pocket" window other than the options page to have exactly this size, and
    // stores its id in popup_window. The wait ends on any nonzero id, so popup_window must be zero
    // before each call.
    auto sized = [&](int width, int height) {
        return wait_until(
            [&] {
                for (const auto& w : shown_titled(app, "Pocket"))
                    if (w.id != options->id && w.width == width && w.height == height) popup_window = w.id;
                return popup_window != 0;
            },
            10s);
    };
    ASSERT_TRUE(sized(300, 180)) << "the popup did not take its content's size\n" << app.standard_error();
    x.type_keys(popup_window, "g");
    // The popup's own report comes first, so the size is measured after it has handled the key.
    report("grown", app);
    // With the id of the first call left in place, the next wait would succeed at once whatever
    // the size.
    popup_window = 0;
    EXPECT_TRUE(sized(340, 260)) << "the popup did not follow its content";
    auto windows = shown_titled(app, "Pocket");
    // Still two windows: the popup grew in place and no third one opened. The loop then checks
    // that the options page kept its 420 by 620.
    ASSERT_EQ(windows.size(), 2u);
    for (const auto& w : windows) {
        if (w.id == options->id) {
            EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(420, 620));
        }
    }
}

// The item is in the menu from the start but hidden; a key typed into the page's window leads the
// extension to show it for the tab, and only then is it chosen.
TEST_F(ExtensionAction, APageActionsItemShowsOnceShownInTheTab) {
    WindowManager wm{session};
    install("lantern");
    Program app(test_program("site"));
    unsigned long main = x.wait_for_shown_app_window(app.pid(), 20s);
    json ready = report("ready", app);
    EXPECT_EQ(ready["shown"], false) << ready.dump();
    EXPECT_EQ(ready["browserAction"], "undefined") << ready.dump();
    // Gives the number of visible items, not a yes or no, so the test can ask for exactly none and
    // exactly one.
    auto visible = [](const std::vector<Accessibility::MenuItem>& items) {
        return std::count_if(items.begin(), items.end(), [](const auto& i) { return i.visible; });
    };
    // The menu is there, its one item hidden.
    auto items = items_when(app, [](const auto& i) { return !i.empty(); });
    // The wait above asked for a list that isn't empty, because an empty one would also count zero
    // visible items.
    EXPECT_EQ(visible(items), 0) << labels(items);

    x.type_keys(main, "s");
    json shown = report("shown", app);
    EXPECT_EQ(shown, json({{"tabId", ready["tabId"]}, {"shown", true}})) << shown.dump();
    items = items_when(app, [&](const auto& i) { return visible(i) == 1; });
    // The whole text is compared, so this also proves that the item is enabled and that no hidden
    // item stands beside it.
    EXPECT_EQ(labels(items), "Lantern\n") << app.standard_error();
    choose(main, "Down");
    // The click must name the same tab that the extension reported at its start, and carry nothing
    // else.
    EXPECT_EQ(report("clicked", app), json({{"tabId", ready["tabId"]}}));
}

}  // namespace
}  // namespace vyre::test
