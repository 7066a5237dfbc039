// What an extension's action shows, for every tab and for single ones, and
// the menu item that shows it.
#include <gtest/gtest.h>

#include "app/extensions/action_state.h"
#include "app/extensions/extension_pages.h"

namespace vyre::extensions {
namespace {

using nlohmann::json;
using F = ActionField;

// Steps on one state, then what tabs 1 and 2 and "no tab" read.
TEST(ActionState, ATabsOwnValueWinsThereAndNullTakesItAway) {
    // A step calls set once: tab holds a tab's number, or std::nullopt for the value shared by
    // every tab. A null value is no stored value but a removal, while an empty string is a value
    // like any other.
    struct Step {
        F field;
        std::optional<int> tab;
        json value;
    };
    // The steps run first; then the one field in read is looked up for tab 1, tab 2 and no tab,
    // and must give tab1, tab2 and global. A row without steps shows the default.
    struct Case {
        const char* name;
        ActionKind kind;
        std::vector<Step> steps;
        F read;
        json tab1, tab2, global;
    };
    // A lookup goes from the tab's own value to the global one and last to the default, whatever
    // the order of the set calls. With badge_text set to "1" in tab 1 and then to "G" globally,
    // tab 1 still reads "1", while tab 2 and no tab read "G". Removing a layer uncovers the next:
    // once tab 1's "t.html" is set to null, it reads the global "b.html".
    std::vector<Case> cases{
        {"the manifest's title", ActionKind::action, {}, F::title, "Default", "Default", "Default"},
        {"a global title for every tab", ActionKind::action, {{F::title, std::nullopt, "All"}}, F::title, "All", "All", "All"},
        {"a tab's title for that tab alone", ActionKind::action, {{F::title, 1, "One"}}, F::title, "One", "Default", "Default"},
        {"a tab's value outlives a later global one", ActionKind::action,
         {{F::badge_text, 1, "1"}, {F::badge_text, std::nullopt, "G"}}, F::badge_text, "1", "G", "G"},
        {"an empty tab text still wins", ActionKind::browser_action,
         {{F::badge_text, std::nullopt, "9"}, {F::badge_text, 2, ""}}, F::badge_text, "9", "", "9"},
        {"null for a tab brings the global back", ActionKind::action,
         {{F::popup, std::nullopt, "b.html"}, {F::popup, 1, "t.html"}, {F::popup, 1, nullptr}}, F::popup, "b.html",
         "b.html", "b.html"},
        {"null for every tab brings the manifest's back", ActionKind::action,
         {{F::popup, std::nullopt, ""}, {F::popup, std::nullopt, nullptr}}, F::popup, "p.html", "p.html", "p.html"},
        {"disabled everywhere, enabled in one tab", ActionKind::action,
         {{F::enabled, std::nullopt, false}, {F::enabled, 2, true}}, F::enabled, false, true, false},
        {"disabled in one tab", ActionKind::action, {{F::enabled, 1, false}}, F::enabled, false, true, true},
        {"a page action is hidden until shown", ActionKind::page_action, {{F::shown, 2, true}}, F::shown, false, true,
         false},
        {"a browser action is shown", ActionKind::browser_action, {}, F::shown, true, true, true},
        {"a tab's colour", ActionKind::action, {{F::badge_background, 1, json::array({1, 2, 3, 4})}},
         F::badge_background, json::array({1, 2, 3, 4}), json::array({217, 0, 0, 255}), json::array({217, 0, 0, 255})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh state, since values set for one would carry over into the next.
        // "Default" and "p.html" are the title and popup that rows expect when nothing has been
        // set or a null took it away.
        ActionState state(c.kind, "Default", "p.html");
        // The order matters for the null rows: the null has to come after the value it removes.
        for (const Step& s : c.steps) state.set(s.field, s.tab, s.value);
        EXPECT_EQ(state.get(c.read, 1), c.tab1);
        EXPECT_EQ(state.get(c.read, 2), c.tab2);
        // Reading without a tab must not pick up a tab's value: after the title "One" is set for
        // tab 1 alone, this still gives "Default".
        EXPECT_EQ(state.get(c.read, std::nullopt), c.global);
    }
}

TEST(ActionState, TheMenuItemShowsTheTabsTitleAndBadge) {
    struct Case {
        const char* name;
        ActionKind kind;
        std::vector<std::tuple<F, std::optional<int>, json>> steps;
        // The tab the item is built for; std::nullopt leaves the values of single tabs out, so a
        // title set for tab 1 does not show there.
        std::optional<int> tab;
        // The label, then whether the item is enabled, then whether it is shown. The two flags are
        // independent: a disabled action stays shown, and a page action that is not shown still
        // counts as enabled.
        ActionMenuItem expected;
    };
    // Title and badge are looked up separately, so they may come from different layers: the global
    // badge "!" and tab 1's title "One" make "One (!)". An empty title falls back to the name,
    // although an empty tab value wins in ActionState::get.
    std::vector<Case> cases{
        {"the name, not the manifest's title", ActionKind::action, {}, 1, {"Beacon", true, true}},
        {"a title set replaces the name", ActionKind::action, {{F::title, std::nullopt, "Lit"}}, 1, {"Lit", true, true}},
        {"an empty title leaves the name", ActionKind::action, {{F::title, std::nullopt, ""}}, 1, {"Beacon", true, true}},
        {"a badge in brackets", ActionKind::browser_action, {{F::badge_text, 1, "3"}}, 1, {"Beacon (3)", true, true}},
        {"another tab's badge is not shown", ActionKind::browser_action, {{F::badge_text, 2, "3"}}, 1,
         {"Beacon", true, true}},
        {"no tab: the global values", ActionKind::action,
         {{F::badge_text, std::nullopt, "!"}, {F::title, 1, "One"}}, std::nullopt, {"Beacon (!)", true, true}},
        {"title and badge of the tab", ActionKind::action,
         {{F::badge_text, std::nullopt, "!"}, {F::title, 1, "One"}}, 1, {"One (!)", true, true}},
        {"disabled", ActionKind::action, {{F::enabled, 1, false}}, 1, {"Beacon", false, true}},
        {"a page action not shown", ActionKind::page_action, {}, 1, {"Beacon", true, false}},
        {"a page action shown in the tab", ActionKind::page_action, {{F::shown, 1, true}}, 1, {"Beacon", true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects "From the manifest", so an item that fell back to the manifest's title
        // instead of the name "Beacon" would fail here.
        ActionState state(c.kind, "From the manifest", "");
        for (const auto& [field, tab, value] : c.steps) state.set(field, tab, value);
        EXPECT_EQ(action_menu_item(state, c.tab, "Beacon"), c.expected);
    }
}

TEST(ActionState, FieldNamesAndBadgeColours) {
    EXPECT_EQ(action_field("badgeText"), F::badge_text);
    EXPECT_EQ(action_field("badgeTextColor"), F::badge_text_color);
    // A name that is no field gives an empty optional, not an error or a default field.
    EXPECT_EQ(action_field("icon"), std::nullopt);
    struct Case {
        json value;
        // std::nullopt marks a value that must be refused; an accepted one comes out as an array
        // of red, green, blue and alpha, each from 0 to 255.
        std::optional<json> expected;
    };
    // In the short forms each hex digit is doubled: "#0f08" reads as 00 ff 00 88, which is 0, 255,
    // 0, 136. Without an alpha part the colour is opaque, 255. An array needs three or four whole
    // numbers in range, so 300 and 3.5 are refused rather than clamped or rounded.
    std::vector<Case> cases{
        {"#cc0000", json::array({204, 0, 0, 255})},
        {"#fff", json::array({255, 255, 255, 255})},
        {"#ec932980", json::array({236, 147, 41, 128})},
        {"#0f08", json::array({0, 255, 0, 136})},
        {"Red", json::array({255, 0, 0, 255})},
        {"transparent", json::array({0, 0, 0, 0})},
        {json::array({1, 2, 3}), json::array({1, 2, 3, 255})},
        {json::array({1, 2, 3, 4}), json::array({1, 2, 3, 4})},
        {"#ggg", std::nullopt},
        {"#12345", std::nullopt},
        {"rgb(1,2,3)", std::nullopt},
        {json::array({1, 2, 300}), std::nullopt},
        {json::array({1, 2}), std::nullopt},
        {json::array({1, 2, 3.5}), std::nullopt},
        {5, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(badge_color(c.value), c.expected) << c.value.dump();
}

TEST(ActionState, PopupsTakeTheirContentsSizeWithinBounds) {
    struct Case {
        double width, height;
        PopupSize expected;
    };
    // Fractions round up, so that the contents are not cut: 120.2 by 40.7 gives 121 by 41. The
    // result is then kept between 25 by 25 and 800 by 600. NaN must end at the lower bound and
    // 1e300 at the upper; casting either to an integer before bounding it would be undefined
    // behaviour.
    std::vector<Case> cases{
        {300, 200, {300, 200}},
        {120.2, 40.7, {121, 41}},
        {3, 0, {25, 25}},
        {2000, 900, {800, 600}},
        {800, 600, {800, 600}},
        {std::nan(""), -5, {25, 25}},
        {1e300, 1e300, {800, 600}},
    };
    for (const auto& c : cases) EXPECT_EQ(popup_window_size(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

}  // namespace
}  // namespace vyre::extensions
