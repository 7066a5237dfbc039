// The application menu as data: its tree, labels per language, and the
// texts of the two dialogs its items open.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "app/config/config.h"
#include "lib/flags.h"
#include "lib/menu_model.h"

namespace vyre {
namespace {

using L = UiLanguage;

// The language tests loop over this list. C++ cannot walk an enumeration, so a new language is
// tested only once it is added here by hand.
constexpr L kAllLanguages[] = {L::English, L::SimplifiedChinese, L::TraditionalChinese, L::German, L::French};

// Joins the submenu titles with "|", so the order and number of submenus can be compared as one
// string. The bar goes in front of a title only when there is text already: "Norvik", then
// "Norvik|File".
std::string titles(const shell::MenuBar& bar) {
    std::string out;
    for (const auto& s : bar.submenus) out += (out.empty() ? "" : "|") + s.title;
    return out;
}

// Only the submenu with this title; empty when there is none.
std::string describe_submenu(const shell::MenuBar& bar, std::string_view title) {
    // The match is put alone into a new bar, so describe_menu renders it just as it would within
    // the whole menu. The first match wins if two titles are equal.
    for (const auto& s : bar.submenus)
        if (s.title == title) return describe_menu(shell::MenuBar{{s}});
    // A case that expects no such submenu compares against this empty text.
    return "";
}

// Pins the whole menu for inputs where nothing but the name is set: no New Window, no find items
// and no Extensions submenu. The Variants test checks what the switches change.
TEST(MenuModel, DefaultTreeGolden) {
    MenuInputs in;
    in.app_name = "Norvik";
    // How to read the tree: a title starts at the margin and its entries are indented by two
    // spaces. Standard items show their kind in angle brackets before the label; the menu's own
    // items show their id in square brackets after it, then the accelerator, then "(disabled)".
    // The text is compared to the last byte, the final line break included, so a change of label,
    // order or key has to be made here too.
    EXPECT_EQ(describe_menu(build_menu_model(in)), R"menu(Norvik
  <about> About Norvik
  ---
  <services> Services
  ---
  <hide> Hide Norvik
  <hide-others> Hide Others
  <show-all> Show All
  ---
  <quit> Quit Norvik
File
  <close-window> Close Window
  ---
  Print… [print] CmdOrCtrl+P
  ---
  Clear Cache & Restart… [clear_cache_restart] CmdOrCtrl+Shift+Backspace
Edit
  <undo> Undo
  <redo> Redo
  ---
  <cut> Cut
  <copy> Copy
  <paste> Paste
  Paste and Match Style [paste_and_match_style] CmdOrCtrl+Shift+Option+V
  <select-all> Select All
  ---
  Copy URL [copy_url] CmdOrCtrl+L
View
  Reload [reload] CmdOrCtrl+R
  ---
  Zoom In [zoom_in] CmdOrCtrl+=
  Zoom Out [zoom_out] CmdOrCtrl+-
  Actual Size [zoom_reset] CmdOrCtrl+0
  ---
  <full-screen> Toggle Full Screen
  ---
  Toggle Developer Tools [toggle_devtools] CmdOrCtrl+Option+I (disabled)
Navigation
  Back [go_back] CmdOrCtrl+[
  Forward [go_forward] CmdOrCtrl+]
  Go Home [go_home] CmdOrCtrl+Shift+H
  ---
  Open URL… [open_url] CmdOrCtrl+Shift+L
Window
  <minimize> Minimize
  <zoom> Zoom
  ---
  [ ] Always on Top [always_on_top]
  ---
  <close-window> Close Window
Help
  Built with Vyre [vyre_github_link]
)menu");
}

// The rendering marks that the built menu never shows.
TEST(MenuModel, DescribeMarks) {
    // The first check item has both its flags set and the second has both clear, so tick and state
    // show in both forms. The Quit item has no label and is rendered as its kind alone, without a
    // trailing space. The plain item has no accelerator, so its line ends after the id.
    shell::MenuBar bar{{{"S",
                         {shell::MenuCheckItem{"on", "On", true, true, "CmdOrCtrl+T"},
                          shell::MenuCheckItem{"off", "Off", false, false, std::nullopt},
                          shell::MenuStandardItem{shell::MenuStandardItem::Kind::Quit, std::nullopt},
                          shell::MenuItem{"x", "X", true, std::nullopt}}}}};
    EXPECT_EQ(describe_menu(bar), "S\n  [x] On [on] CmdOrCtrl+T\n  [ ] Off [off] (disabled)\n  <quit>\n  X [x]\n");
}

// The product name wins if anything is left of it after trimming, then the package name, then
// "Vyre". White space inside a name stays.
TEST(MenuModel, AppName) {
    struct Case {
        std::string_view product, package, expected;
    };
    // The package name is compared as a whole and without regard to case: " vYrE " counts as the
    // tool's own, "vyre2" does not. In the Unicode case the white space takes several bytes, so
    // trimming has to cut whole characters. A \x escape also runs on over any hex digits that
    // follow: it ends before the N of "Norvik", but a name starting with A to F would be
    // swallowed.
    const std::vector<Case> cases{
        {"Norvik", "vyre", "Norvik"},
        {" \tNorvik Mail\n", "other", "Norvik Mail"},
        {"\xC2\xA0Norvik\xE3\x80\x80", "", "Norvik"},  // Unicode white space too
        {"", "norvik-app", "norvik-app"},
        {"   ", "  norvik-app ", "norvik-app"},
        {"   ", "VYRE", "Vyre"},  // the tool's own package name is no app name
        {"", " vYrE ", "Vyre"},
        {"", "vyre2", "vyre2"},
        {"", "", "Vyre"},
        {" ", " ", "Vyre"},
    };
    for (const auto& c : cases) {
        // The quotes in the message make leading and trailing white space visible when a case
        // fails.
        EXPECT_EQ(app_menu_name(c.product, c.package), c.expected) << '"' << c.product << "\" / \"" << c.package << '"';
    }
}

// The first title is the application's name, so this fits only menus built for "Norvik". It is the
// default in the Variants cases and the result expected for an unknown language value.
constexpr std::string_view kEnglishTitles = "Norvik|File|Edit|View|Navigation|Window|Help";

// Goes the way a real start does: configuration, startup flags, menu inputs, menu. The titles of
// the whole bar are compared, but the entries of just one submenu, so each case spells out only
// what it is about.
TEST(MenuModel, Variants) {
    // The cases name the fields they change and leave the rest at these defaults. Designated
    // initializers must keep the order of declaration, so moving a field here means reordering the
    // cases too.
    struct Case {
        std::string_view name;
        bool multi_window = false, popover = false, enable_find = false;
        std::vector<ExtensionEntry> extensions = {};
        UiLanguage language = L::English;
        std::string_view product = "Norvik", package = "vyre";
        std::string_view titles = kEnglishTitles;
        std::string_view shown;     // the submenu to compare
        std::string_view expected;  // its rendering; empty: no such submenu
    };
    // The flags of an extension go by position. The first or the third gives it the item with its
    // own name: Zeta has the first, Beacon the third. The second adds an options item right after
    // that one. With none of them set an extension gets no item, and if no extension has one, the
    // submenu goes as well. An optional group takes its separator along: without New Window, File
    // starts at Close Window, not at a line.
    const std::vector<Case> cases{
        {.name = "multi-window",
         .multi_window = true,
         .shown = "File",
         .expected = "File\n"
                     "  New Window [new_window] CmdOrCtrl+N\n"
                     "  ---\n"
                     "  <close-window> Close Window\n"
                     "  ---\n"
                     "  Print… [print] CmdOrCtrl+P\n"
                     "  ---\n"
                     "  Clear Cache & Restart… [clear_cache_restart] CmdOrCtrl+Shift+Backspace\n"},
        {.name = "popover with multi-window: no New Window nor its separator",
         .multi_window = true,
         .popover = true,
         .shown = "File",
         .expected = "File\n"
                     "  <close-window> Close Window\n"
                     "  ---\n"
                     "  Print… [print] CmdOrCtrl+P\n"
                     "  ---\n"
                     "  Clear Cache & Restart… [clear_cache_restart] CmdOrCtrl+Shift+Backspace\n"},
        {.name = "find on",
         .enable_find = true,
         .shown = "Edit",
         .expected = "Edit\n"
                     "  <undo> Undo\n"
                     "  <redo> Redo\n"
                     "  ---\n"
                     "  <cut> Cut\n"
                     "  <copy> Copy\n"
                     "  <paste> Paste\n"
                     "  Paste and Match Style [paste_and_match_style] CmdOrCtrl+Shift+Option+V\n"
                     "  <select-all> Select All\n"
                     "  ---\n"
                     "  Find… [find] CmdOrCtrl+F\n"
                     "  Find Next [find_next] CmdOrCtrl+G\n"
                     "  Find Previous [find_previous] CmdOrCtrl+Shift+G\n"
                     "  ---\n"
                     "  Copy URL [copy_url] CmdOrCtrl+L\n"},
        {.name = "find off",
         .shown = "Edit",
         .expected = "Edit\n"
                     "  <undo> Undo\n"
                     "  <redo> Redo\n"
                     "  ---\n"
                     "  <cut> Cut\n"
                     "  <copy> Copy\n"
                     "  <paste> Paste\n"
                     "  Paste and Match Style [paste_and_match_style] CmdOrCtrl+Shift+Option+V\n"
                     "  <select-all> Select All\n"
                     "  ---\n"
                     "  Copy URL [copy_url] CmdOrCtrl+L\n"},
        {.name = "extensions: only those with a page, in list order",
         .extensions = {{"org.example.first", "First", false},
                        {"org.example.zeta", "Zeta", true},
                        {"org.example.alpha", "Alpha", true}},
         .titles = "Norvik|File|Edit|View|Navigation|Extensions|Window|Help",
         .shown = "Extensions",
         .expected = "Extensions\n"
                     "  Zeta [extension_settings:org.example.zeta]\n"
                     "  Alpha [extension_settings:org.example.alpha]\n"},
        {.name = "extensions: an options item after a popup's, in the menu's language",
         .extensions = {{"org.example.zeta", "Zeta", true, true}, {"org.example.alpha", "Alpha", true}},
         .language = L::German,
         .titles = "Norvik|Ablage|Bearbeiten|Darstellung|Navigation|Erweiterungen|Fenster|Hilfe",
         .shown = "Erweiterungen",
         .expected = "Erweiterungen\n"
                     "  Zeta [extension_settings:org.example.zeta]\n"
                     "  Zeta – Einstellungen [extension_options:org.example.zeta]\n"
                     "  Alpha [extension_settings:org.example.alpha]\n"},
        {.name = "extensions: an action without a popup has an item too",
         .extensions = {{"org.example.quiet", "Quiet", false}, {"org.example.beacon", "Beacon", false, false, true}},
         .titles = "Norvik|File|Edit|View|Navigation|Extensions|Window|Help",
         .shown = "Extensions",
         .expected = "Extensions\n"
                     "  Beacon [extension_settings:org.example.beacon]\n"},
        {.name = "extensions without pages: no submenu",
         .extensions = {{"org.example.first", "First", false}, {"org.example.second", "Second", false}},
         .shown = "Extensions",
         .expected = ""},
        {.name = "German puts the name first in Hide and Quit",
         .language = L::German,
         .titles = "Norvik|Ablage|Bearbeiten|Darstellung|Navigation|Fenster|Hilfe",
         .shown = "Norvik",
         .expected = "Norvik\n"
                     "  <about> Über Norvik\n"
                     "  ---\n"
                     "  <services> Dienste\n"
                     "  ---\n"
                     "  <hide> Norvik ausblenden\n"
                     "  <hide-others> Andere ausblenden\n"
                     "  <show-all> Alle einblenden\n"
                     "  ---\n"
                     "  <quit> Norvik beenden\n"},
        {.name = "product name of spaces, package VYRE",
         .product = "   ",
         .package = "VYRE",
         .titles = "Vyre|File|Edit|View|Navigation|Window|Help",
         .shown = "Vyre",
         .expected = "Vyre\n"
                     "  <about> About Vyre\n"
                     "  ---\n"
                     "  <services> Services\n"
                     "  ---\n"
                     "  <hide> Hide Vyre\n"
                     "  <hide-others> Hide Others\n"
                     "  <show-all> Show All\n"
                     "  ---\n"
                     "  <quit> Quit Vyre\n"},
    };
    for (const auto& c : cases) {
        // Names the case in each failure below, since all cases share the same two checks.
        SCOPED_TRACE(c.name);
        config::VyreConfig cfg;
        cfg.multi_window = c.multi_window;
        // There has to be a window before front() may be used; popover and find are set per
        // window, multi-window for the whole application.
        cfg.windows.emplace_back();
        cfg.windows.front().popover = c.popover;
        cfg.windows.front().enable_find = c.enable_find;
        // The flags are derived, not copied from the case: with multi-window and popover both on,
        // this is where New Window is dropped, as the menu inputs know nothing of popovers.
        const StartupFlags flags = startup_flags(cfg);

        MenuInputs in;
        in.new_window_enabled = flags.new_window_enabled;
        in.find_enabled = flags.find_enabled;
        in.extensions = c.extensions;
        // The name passes through the same rule as in the AppName test, so three spaces with the
        // package VYRE give "Vyre" in the title and in About, Hide and Quit.
        in.app_name = app_menu_name(c.product, c.package);
        in.language = c.language;
        const shell::MenuBar bar = build_menu_model(in);
        // Catches a submenu that is missing, extra or out of place, which the comparison of a
        // single submenu would not show.
        EXPECT_EQ(titles(bar), c.titles);
        EXPECT_EQ(describe_submenu(bar, c.shown), c.expected);
    }
}

// Every label with "_" in its place, so trees in two languages compare.
shell::MenuBar without_labels(shell::MenuBar bar) {
    // The bar was taken by value, so the caller's menu keeps its labels and can still be checked.
    for (auto& s : bar.submenus) {
        s.title = "_";
        for (auto& e : s.entries) {
            std::visit(
                [](auto& entry) {
                    // Separators have no label, and the test at compile time skips them. It works
                    // because the lambda is generic and its body is compiled anew for each entry
                    // type. A standard item's label is optional, and a missing one becomes "_"
                    // too, so the comparison of shapes cannot notice it; the language test checks
                    // for that separately.
                    if constexpr (requires { entry.label; }) entry.label = "_";
                },
                e);
        }
    }
    return bar;
}

// Every language: no empty label, the name inside About, Hide and Quit, and
// the same ids, accelerators, kinds and states as English.
TEST(MenuModel, EveryLanguageLabelsEverything) {
    MenuInputs in;
    // The switches are on so that New Window, the find items and the Extensions submenu have their
    // labels checked as well.
    in.new_window_enabled = true;
    in.find_enabled = true;
    in.extensions = {{"org.example.reader", "Reader", true}};
    in.app_name = "Norvik";
    // Taken before the loop sets a language, so the default inputs, which give English, serve as
    // the pattern for the others.
    const std::string english_shape = describe_menu(without_labels(build_menu_model(in)));

    for (L language : kAllLanguages) {
        SCOPED_TRACE(static_cast<int>(language));
        in.language = language;
        const shell::MenuBar bar = build_menu_model(in);
        for (const auto& s : bar.submenus) {
            EXPECT_FALSE(s.title.empty());
            for (const auto& e : s.entries) {
                // Three sorts of entry: standard items with an optional label, separators with
                // none, and the menu's own items with a plain label and an id.
                std::visit(
                    [&](const auto& entry) {
                        using T = std::decay_t<decltype(entry)>;
                        if constexpr (std::is_same_v<T, shell::MenuStandardItem>) {
                            // The label may be absent, so it must be checked before it is read. A
                            // failed ASSERT returns from this lambda only, and the loop goes on to
                            // the next entry.
                            ASSERT_TRUE(entry.label.has_value());
                            EXPECT_FALSE(entry.label->empty());
                            const auto k = entry.kind;
                            using Kind = shell::MenuStandardItem::Kind;
                            if (k == Kind::About || k == Kind::Hide || k == Kind::Quit) {
                                // Looks for the name anywhere in the label, because its place
                                // differs: "Quit Norvik" but "Norvik beenden".
                                EXPECT_NE(entry.label->find("Norvik"), std::string::npos) << *entry.label;
                            }
                        } else if constexpr (!std::is_same_v<T, shell::MenuSeparator>) {
                            EXPECT_FALSE(entry.label.empty()) << entry.id;
                        }
                    },
                    e);
            }
        }
        // With the labels masked, a difference here means that a translation changed an id, a key,
        // a state or the order of entries.
        EXPECT_EQ(describe_menu(without_labels(bar)), english_shape);
    }
}

TEST(MenuModel, DialogTexts) {
    for (L language : kAllLanguages) {
        SCOPED_TRACE(static_cast<int>(language));
        const ClearCacheTexts cc = clear_cache_texts(language);
        const OpenUrlTexts ou = open_url_texts(language);
        // Pointers spare copies of the texts; both structs live until the end of the loop body, so
        // they stay valid.
        for (const std::string* t : {&cc.title, &cc.text, &cc.confirm, &cc.cancel, &ou.title, &ou.explanation,
                                     &ou.open, &ou.cancel}) {
            EXPECT_FALSE(t->empty());
        }
        if (language != L::English) {
            // A language without a translation of its own would show up here by having the English
            // title.
            EXPECT_NE(cc.title, clear_cache_texts(L::English).title);
        }
    }
    // The loop proves only that texts exist; these samples pin the wording and show that each text
    // sits in its own field and language.
    const ClearCacheTexts de = clear_cache_texts(L::German);
    EXPECT_EQ(de.title, "Cache leeren und neu starten?");
    EXPECT_EQ(de.confirm, "Leeren und neu starten");
    EXPECT_EQ(de.cancel, "Abbrechen");
    const OpenUrlTexts en = open_url_texts(L::English);
    EXPECT_EQ(en.title, "Open URL");
    EXPECT_EQ(en.open, "Open");
    EXPECT_EQ(open_url_texts(L::TraditionalChinese).open, "開啟");
}

// A value outside the enumeration reads as English instead of running off a table.
TEST(MenuModel, UnknownLanguageValueIsEnglish) {
    const auto unknown = static_cast<UiLanguage>(9);
    EXPECT_EQ(clear_cache_texts(unknown).confirm, "Clear & Restart");
    // Compared with the English result rather than a literal, so the wording can change without
    // touching this test.
    EXPECT_EQ(open_url_texts(unknown).explanation, open_url_texts(L::English).explanation);
    MenuInputs in;
    in.app_name = "Norvik";
    in.language = unknown;
    EXPECT_EQ(titles(build_menu_model(in)), kEnglishTitles);
}

}  // namespace
}  // namespace vyre
