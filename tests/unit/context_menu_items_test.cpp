// Which extension items a right click shows, and what choosing one tells.
#include "app/extensions/context_menu_items.h"

#include <gtest/gtest.h>

namespace vyre::extensions {
namespace {

using nlohmann::json;

// Flattens a menu tree into one string, so a single comparison covers membership, order and
// nesting. Siblings are parted by a space and children follow their parent in parentheses: a
// parent p with child c, then item 7, gives "p(c) 7". An empty list gives "".
std::string ids(const std::vector<ShownMenuItem>& items) {
    std::string out;
    for (const auto& item : items) {
        // String ids go in bare, since dump() would wrap them in quotes; a numeric id has no
        // string to get and is dumped, 7 becoming "7".
        out += (out.empty() ? "" : " ") + (item.id.is_string() ? item.id.get<std::string>() : item.id.dump());
        if (!item.children.empty()) out += "(" + ids(item.children) + ")";
    }
    return out;
}

// Creates an item that the test expects to be accepted; create() returns an error text on refusal
// and nothing on success. A fatal assertion inside a helper leaves only the helper, so the calling
// test goes on after a failure here.
void add(ContextMenuItems& menus, json properties, const std::string& extension = "x") {
    auto error = menus.create(extension, properties);
    ASSERT_FALSE(error) << *error << " " << properties.dump();
}

// A click on plain page content: with no link, media, selection, field or frame set, it is the hit
// that brings up items whose contexts are left at their default.
shell::ContextMenuHit page(const std::string& url = "https://a.test/") {
    shell::ContextMenuHit hit;
    hit.page_url = url;
    return hit;
}

// Every hit is asked of the same set of items, and the expected strings list them in the order
// they were created. The item without contexts shows for the plain page and the subframe but drops
// out once a link, selection, field or media is hit.
TEST(ContextMenuItems, ContextsAndPatternsChooseTheItemsForAHit) {
    ContextMenuItems menus;
    // Three of these must not turn up for any hit below. An empty documentUrlPatterns list matches
    // no document, unlike a missing one, which sets no limit; a false "visible" outweighs matching
    // contexts; and contexts naming other places are accepted by create() yet match no hit here.
    for (json p : {json{{"id", "page"}}, json{{"id", "all"}, {"contexts", {"all"}}},
                   json{{"id", "link"}, {"contexts", {"link"}}},
                   json{{"id", "docs"}, {"contexts", {"link", "image"}}, {"targetUrlPatterns", {"*://*.a.test/docs/*"}}},
                   json{{"id", "sel"}, {"contexts", {"selection"}}},
                   json{{"id", "edit"}, {"contexts", {"editable"}}},
                   json{{"id", "image"}, {"contexts", {"image"}}},
                   json{{"id", "video"}, {"contexts", {"video"}}},
                   json{{"id", "audio"}, {"contexts", {"audio"}}},
                   json{{"id", "frame"}, {"contexts", {"frame"}}},
                   json{{"id", "onA"}, {"contexts", {"all"}}, {"documentUrlPatterns", {"https://a.test/*"}}},
                   json{{"id", "nowhere"}, {"contexts", {"all"}}, {"documentUrlPatterns", json::array()}},
                   json{{"id", "hidden"}, {"contexts", {"all"}}, {"visible", false}},
                   json{{"id", "action"}, {"contexts", {"browser_action", "tools_menu"}}}})
        add(menus, p);

    struct Case {
        const char* what;
        shell::ContextMenuHit hit;
        const char* shown;
    } cases[] = {
        {"the page", page(), "page all onA"},
        {"another site", page("https://c.test/"), "page all"},
        {"a link", {.page_url = "https://a.test/", .link_url = "https://b.a.test/docs/x"}, "all link docs onA"},
        {"a link off the pattern", {.page_url = "https://a.test/", .link_url = "https://b.test/docs/x"}, "all link onA"},
        {"a selection", {.page_url = "https://a.test/", .selection = "word"}, "all sel onA"},
        {"a field", {.page_url = "https://a.test/", .editable = true}, "all edit onA"},
        {"an image",
         {.page_url = "https://a.test/", .src_url = "https://a.test/docs/i.png", .media_type = "image"},
         "all docs image onA"},
        {"a video", {.page_url = "https://a.test/", .src_url = "https://a.test/v.webm", .media_type = "video"},
         "all video onA"},
        {"an audio", {.page_url = "https://a.test/", .src_url = "https://a.test/s.ogg", .media_type = "audio"},
         "all audio onA"},
        // A subframe's document is the one the document patterns see.
        {"a subframe", {.page_url = "https://a.test/", .frame_url = "https://c.test/f"}, "page all frame"},
        {"a link in a selection",
         {.page_url = "https://a.test/", .link_url = "https://b.test/", .selection = "w"},
         "all link sel onA"},
    };
    for (const Case& c : cases) EXPECT_EQ(ids(menus.shown("x", c.hit)), c.shown) << c.what;
    // Items belong to the extension that created them, so one that created none gets an empty list
    // even for a hit that suits the items above.
    EXPECT_EQ(ids(menus.shown("other", page())), "");
}

// Both places are filled in one pass over the title. The selection itself contains "%s", which
// must stay as it is: scanning the filled text again would expand it a second time. The lone "%"
// at the end is kept.
TEST(ContextMenuItems, TheSelectionFillsTheTitle) {
    ContextMenuItems menus;
    add(menus, {{"id", 1}, {"title", "Find \"%s\" or %s%"}, {"contexts", {"selection"}}});
    auto shown = menus.shown("x", {.page_url = "https://a.test/", .selection = "a %s b"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].label, "Find \"a %s b\" or a %s b%");
    // The id keeps its JSON type, a number here and not the string "1".
    EXPECT_EQ(shown[0].id, 1);
}

// Separators are settled after the hidden items are gone. On the plain page the children are s0 a
// s1 s2 b s3: the leading s0 and the trailing s3 go, and of the neighbours s1 and s2 the first
// stays, leaving a s1 b.
TEST(ContextMenuItems, ChildrenShowUnderAShownParentWithSeparatorsOnlyBetweenItems) {
    ContextMenuItems menus;
    add(menus, {{"id", "top"}, {"contexts", {"all"}}});
    add(menus, {{"id", "s0"}, {"parentId", "top"}, {"type", "separator"}, {"contexts", {"all"}}});
    add(menus, {{"id", "a"}, {"parentId", "top"}, {"contexts", {"all"}}});
    add(menus, {{"id", "s1"}, {"parentId", "top"}, {"type", "separator"}, {"contexts", {"all"}}});
    add(menus, {{"id", "s2"}, {"parentId", "top"}, {"type", "separator"}, {"contexts", {"all"}}});
    add(menus, {{"id", "b"}, {"parentId", "top"}, {"contexts", {"all"}}});
    add(menus, {{"id", "linkOnly"}, {"parentId", "top"}, {"contexts", {"link"}}});
    add(menus, {{"id", "s3"}, {"parentId", "top"}, {"type", "separator"}, {"contexts", {"all"}}});
    // Its own contexts would let it show on any hit, but its parent shows only on links, so it
    // appears only together with that parent.
    add(menus, {{"id", "under-link"}, {"parentId", "linkOnly"}, {"contexts", {"all"}}});
    EXPECT_EQ(ids(menus.shown("x", page())), "top(a s1 b)");
    EXPECT_EQ(ids(menus.shown("x", {.page_url = "https://a.test/", .link_url = "https://a.test/l"})),
              "top(a s1 b linkOnly(under-link))");
    // Hiding the parent takes the whole subtree with it; the children are not moved up to the top
    // level.
    ASSERT_FALSE(menus.update("x", "top", {{"visible", false}}));
    EXPECT_EQ(ids(menus.shown("x", page())), "");
}

// The count that decides is of items shown for this hit. The extension whose one item is for links
// adds nothing on a plain page, not even an empty submenu, so three extensions give two entries.
TEST(ContextMenuItems, OneItemOfAnExtensionStandsAloneSeveralGoInASubmenuOfItsName) {
    ContextMenuItems menus;
    add(menus, {{"id", "one"}}, "lone");
    add(menus, {{"id", "a"}}, "pair");
    add(menus, {{"id", "b"}}, "pair");
    add(menus, {{"id", "c"}, {"contexts", {"link"}}}, "quiet");
    auto menu = menus.menu({{"lone", "Lone"}, {"quiet", "Quiet"}, {"pair", "Pair"}}, page());
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].id, "one");
    EXPECT_EQ(menu[0].extension, "lone");
    // The submenu's heading is made from the name passed in and stands for no created item, hence
    // the null id; its children carry the extension they belong to.
    EXPECT_TRUE(menu[1].id.is_null());
    EXPECT_EQ(menu[1].label, "Pair");
    EXPECT_EQ(ids(menu[1].children), "a b");
    EXPECT_EQ(menu[1].children[1].extension, "pair");
}

// Refusals come back as texts that name the offending id, and a refused call must leave the items
// as they were.
TEST(ContextMenuItems, CreateUpdateAndRemoveRefuseWhatTheyCannotDo) {
    ContextMenuItems menus;
    add(menus, {{"id", "p"}});
    add(menus, {{"id", "c"}, {"parentId", "p"}});
    add(menus, {{"id", 7}});
    // The calls run while this array is being built, from top to bottom, so all of them are over
    // before the first expectation is checked.
    struct Case {
        const char* what;
        std::optional<std::string> error;
        const char* expected;
    } cases[] = {
        {"a duplicate id", menus.create("x", {{"id", "p"}}), "Cannot create item with duplicate id p"},
        {"an unknown parent", menus.create("x", {{"id", "q"}, {"parentId", "nope"}}),
         "Cannot find menu item with id nope"},
        {"no id", menus.create("x", {{"title", "t"}}), "A menu item needs an id"},
        {"an unknown item", menus.update("x", 8, {{"title", "t"}}), "Cannot find menu item with id 8"},
        {"another extension's item", menus.update("y", "p", {{"title", "t"}}), "Cannot find menu item with id p"},
        {"a parent under the item", menus.update("x", "p", {{"parentId", "c"}}),
         "Cannot make a menu item a child of itself or its descendants"},
        {"removing an unknown item", menus.remove("x", "gone"), "Cannot find menu item with id gone"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error.value_or("no error"), c.expected) << c.what;
    // The same id in another extension is its own.
    EXPECT_FALSE(menus.create("y", {{"id", "p"}}));
    // The tree is the one set up at the start: no refused call left a trace, and the other
    // extension's "p" does not show up here.
    EXPECT_EQ(ids(menus.shown("x", page())), "p(c) 7");

    // A null parentId moves the item to the top level, whereas leaving the key out would not ask
    // for a move. It lands between p and 7, its place by creation.
    ASSERT_FALSE(menus.update("x", "c", {{"parentId", nullptr}, {"title", "C"}}));
    EXPECT_EQ(ids(menus.shown("x", page())), "p c 7");
    // Put back under its parent first, so that removing the parent has a child to take along.
    ASSERT_FALSE(menus.update("x", "c", {{"parentId", "p"}}));
    ASSERT_FALSE(menus.remove("x", "p"));  // and its child
    EXPECT_EQ(ids(menus.shown("x", page())), "7");
    // The missing item is reported even when there is nothing to change.
    EXPECT_EQ(menus.update("x", "c", {}).value_or(""), "Cannot find menu item with id c");
    menus.remove_all("x");
    EXPECT_EQ(ids(menus.shown("x", page())), "");
    EXPECT_EQ(ids(menus.shown("y", page())), "p");
}

// Choosing both reports the click and changes the stored state, so the order of the calls below
// matters: each expectation builds on the choices before it.
TEST(ContextMenuItems, ChoosingTellsTheClickAndTurnsCheckboxesAndRadios) {
    ContextMenuItems menus;
    add(menus, {{"id", "box"}, {"type", "checkbox"}, {"contexts", {"all"}}});
    add(menus, {{"id", "r1"}, {"type", "radio"}, {"contexts", {"all"}}});
    add(menus, {{"id", "r2"}, {"type", "radio"}, {"contexts", {"all"}}});
    add(menus, {{"id", "parent"}, {"contexts", {"all"}}});
    add(menus, {{"id", "child"}, {"parentId", "parent"}, {"contexts", {"all"}}});
    // Looks at top-level items only and reads each checked id as a string, which holds for the ids
    // used in this test.
    auto checked = [&] {
        std::string out;
        for (const auto& item : menus.shown("x", page()))
            if (item.checked) out += (out.empty() ? "" : " ") + item.id.get<std::string>();
        return out;
    };
    EXPECT_EQ(checked(), "r1");  // a radio group has one checked

    shell::ContextMenuHit hit{.page_url = "https://a.test/",
                              .frame_url = "https://c.test/f",
                              .link_url = "https://a.test/l",
                              .src_url = "https://a.test/i.png",
                              .media_type = "image",
                              .editable = true,
                              .selection = "word"};
    // Every field of the hit is set, so each optional key must appear. The comparison is exact: a
    // plain item must not carry "checked" or "wasChecked".
    auto info = menus.choose("x", "child", hit);
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, json({{"menuItemId", "child"}, {"parentMenuItemId", "parent"}, {"editable", true},
                           {"pageUrl", "https://a.test/"}, {"frameUrl", "https://c.test/f"},
                           {"linkUrl", "https://a.test/l"}, {"srcUrl", "https://a.test/i.png"},
                           {"mediaType", "image"}, {"selectionText", "word"}}));
    // With a bare page hit the keys for link, source, frame and selection are left out, not given
    // as empty, while "editable" is still there as false. "wasChecked" is the state before the
    // click and "checked" the one after.
    info = menus.choose("x", "box", page());
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, json({{"menuItemId", "box"}, {"editable", false}, {"pageUrl", "https://a.test/"},
                           {"wasChecked", false}, {"checked", true}}));
    EXPECT_EQ(checked(), "box r1");
    // Turning on r2 turns off r1, but the checkbox beside them keeps its mark.
    info = menus.choose("x", "r2", page());
    EXPECT_EQ((*info)["wasChecked"], false);
    EXPECT_EQ((*info)["checked"], true);
    EXPECT_EQ(checked(), "box r2");
    EXPECT_EQ((*menus.choose("x", "box", page()))["checked"], false);
    // An update moves the mark within the group just as a choice does: r2 loses it. The box is
    // absent because the second choice of it turned it off.
    ASSERT_FALSE(menus.update("x", "r1", {{"checked", true}}));
    EXPECT_EQ(checked(), "r1");
    // An unknown id, or one that belongs to another extension, yields no click information at all.
    EXPECT_FALSE(menus.choose("x", "gone", page()));
    EXPECT_FALSE(menus.choose("y", "box", page()));
}

TEST(UrlMatchesPattern, SchemeHostAndPathWithQuery) {
    struct Case {
        const char* pattern;
        const char* url;
        bool matches;
    } cases[] = {
        {"<all_urls>", "https://a.test/x", true},
        {"*://*/*", "http://127.0.0.1:47801/page?q=1", true},
        {"https://a.test/docs/*", "https://a.test/docs/one", true},
        {"https://a.test/docs/*", "https://a.test/blog/one", false},
        {"https://a.test/*?q=1", "https://a.test/x?q=1", true},
        {"https://a.test/x", "https://a.test/x?q=1", false},
        {"https://*.a.test/*", "https://b.a.test/", true},
        {"https://a.test/*", "http://a.test/", false},
        {"https://a.test/*", "not a url", false},
        {"nonsense", "https://a.test/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(url_matches_pattern(c.pattern, c.url), c.matches) << c.pattern << " " << c.url;
}

}  // namespace
}  // namespace vyre::extensions
