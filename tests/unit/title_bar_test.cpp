// The title bar's decisions: what a double click does, its button texts, the
// colour it writes down, and which windows get a bar of the program's own.
#include <gtest/gtest.h>

#include "app/window/state_files.h"
#include "app/window/title_bar.h"
#include "app/window/window_settings.h"
#include "shell/title_bar.h"

namespace vyre::window {
namespace {

// Checks the title bar's choices as plain functions, without opening a window. A desktop setting
// and the window's state go in and an action comes out; a language gives the button texts; a
// configuration gives the window settings; a tint gives light or dark ink. The colour test ties
// two functions together, since what title_bar_color_text writes must be readable by
// parse_title_bar_color.
TEST(TitleBarAction, FollowsTheDesktopSetting) {
    using A = TitleBarAction;
    struct Case {
        const char* setting;
        TitleBarWindow window;
        A expected;
    };
    // The setting is trimmed but matched with its case, and any text other than "minimize" and
    // "none" falls back to toggling, the empty one included. Toggling needs a resizable window,
    // minimizing does not, and in full screen neither happens.
    const Case cases[] = {
        {"toggle-maximize", {false, true}, A::ToggleMaximize},
        {"", {false, true}, A::ToggleMaximize},
        {"toggle-maximize-vertically", {false, true}, A::ToggleMaximize},
        {"lower", {false, true}, A::ToggleMaximize},
        {"menu", {false, true}, A::ToggleMaximize},
        {"toggle-maximize", {false, false}, A::Nothing},
        {"minimize", {false, true}, A::Minimize},
        {" minimize ", {false, false}, A::Minimize},
        {"none", {false, true}, A::Nothing},
        {"None", {false, true}, A::ToggleMaximize},  // GTK's names are lower case
        {"minimize", {true, true}, A::Nothing},
        {"toggle-maximize", {true, true}, A::Nothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(title_bar_action(c.setting, c.window), c.expected)
            << "'" << c.setting << "' fullscreen " << c.window.fullscreen << " resizable " << c.window.resizable;
}

TEST(HistoryButtons, TextsInEveryLanguage) {
    struct Case {
        UiLanguage language;
        const char *back, *forward;
    };
    // The two Chinese variants use different words, not one text in two scripts, so neither can be
    // derived from the other.
    const Case cases[] = {
        {UiLanguage::English, "Back", "Forward"},
        {UiLanguage::SimplifiedChinese, "返回", "前进"},
        {UiLanguage::TraditionalChinese, "上一頁", "下一頁"},
        {UiLanguage::German, "Zurück", "Vorwärts"},
        {UiLanguage::French, "Précédent", "Suivant"},
    };
    for (const auto& c : cases) {
        auto texts = history_button_texts(c.language);
        EXPECT_EQ(texts.back, c.back);
        EXPECT_EQ(texts.forward, c.forward);
    }
}

TEST(TitleBarColor, WrittenAsItIsReadBack) {
    // 0 and 255 are the ends of a channel's range, which the reader must still accept.
    for (shell::Rgb c : {shell::Rgb{0, 0, 0}, shell::Rgb{32, 33, 36}, shell::Rgb{255, 255, 255}}) {
        std::string text = title_bar_color_text(c);
        // The reader would accept blanks, so reading the text back could not reveal one; hence the
        // separate check.
        EXPECT_EQ(text.find(' '), std::string::npos) << text;
        // An empty optional never equals a colour, so a failed parse fails here without being
        // dereferenced.
        EXPECT_EQ(parse_title_bar_color(text), c) << text;
    }
    EXPECT_EQ(title_bar_color_text({32, 33, 36}), "32,33,36");
}

TEST(TitleBarSettings, WhichWindowsGetTheirOwnBar) {
    struct Case {
        bool transparent, hidden, buttons;
        bool own_bar, title_hidden;
    };
    // Any one of the three settings is enough for an own bar. The title is hidden only in the row
    // where transparent stands alone; adding hidden keeps it shown.
    const Case cases[] = {
        // A hidden title bar is the program's own too, laid over the page.
        {false, false, false, false, false}, {true, false, false, true, true},  {true, true, false, true, false},
        {false, true, false, true, false},   {false, false, true, true, false}, {true, true, true, true, false},
    };
    for (const auto& c : cases) {
        config::VyreConfig config;
        config.windows.emplace_back();
        // The reference stays valid because no window is added to the vector after this.
        auto& w = config.windows.back();
        w.transparent_title_bar = c.transparent;
        w.hide_title_bar = c.hidden;
        w.navigation_buttons = c.buttons;
        BuildEnv env;
        // Not English, so the tooltip below shows that the language travels from the environment
        // into the buttons.
        env.language = UiLanguage::German;
        WindowRequest request;
        request.label = "vyre";
        auto s = window_settings(config, request, env);
        SCOPED_TRACE(testing::Message() << c.transparent << c.hidden << c.buttons);
        EXPECT_EQ(s.client_title_bar, c.own_bar);
        EXPECT_EQ(s.title_bar.title_hidden, c.title_hidden);
        // Must hold before the tooltip is read: from here on, a row with buttons is known to have
        // a value.
        ASSERT_EQ(s.navigation_buttons.has_value(), c.buttons);
        if (c.buttons) {
            EXPECT_EQ(s.navigation_buttons->back_tooltip, "Zurück");
        }
    }
}

TEST(TitleBarInk, TheInkThatStandsOutMoreFromTheTint) {
    struct Case {
        shell::Rgb tint;
        bool light;
    };
    // The channels do not weigh the same: full red takes light ink and full green dark, though a
    // plain average would treat them alike. For greys the change lies between 128 and 150.
    const Case cases[] = {
        {{0, 0, 0}, true},       {{255, 255, 255}, false}, {{32, 33, 36}, true},   {{246, 245, 244}, false},
        {{0, 0, 255}, true},     {{255, 0, 0}, true},      {{0, 255, 0}, false},   {{255, 255, 0}, false},
        {{128, 128, 128}, true}, {{150, 150, 150}, false}, {{0, 120, 212}, true},  {{255, 200, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tint.red << "," << c.tint.green << "," << c.tint.blue);
        EXPECT_EQ(shell::wants_light_ink(c.tint), c.light);
    }
    // Each ink on its own kind of tint.
    EXPECT_FALSE(shell::wants_light_ink(shell::kLightInk));
    // Used as a tint, each ink calls for the other one, so the two constants lie on opposite sides
    // of the change.
    EXPECT_TRUE(shell::wants_light_ink(shell::kDarkInk));
}

}  // namespace
}  // namespace vyre::window
