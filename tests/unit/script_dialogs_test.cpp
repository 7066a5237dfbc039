// A page's alert, confirm and prompt: what the dialog shows, and what the
// page gets back for each way of answering it.
#include <gtest/gtest.h>

#include "app/window/script_dialogs.h"

namespace vyre::window {
namespace {

using shell::ScriptDialogKind;
using shell::SheetAnswer;
using Kind = ScriptDialogKind;
using Strings = std::vector<std::string>;

TEST(ScriptDialogs, ButtonsByKindAndLanguage) {
    struct Case {
        UiLanguage language;
        const char* first;
        const char* second;
    } cases[] = {
        {UiLanguage::English, "OK", "Cancel"},     {UiLanguage::SimplifiedChinese, "好", "取消"},
        {UiLanguage::TraditionalChinese, "好", "取消"}, {UiLanguage::German, "OK", "Abbrechen"},
        {UiLanguage::French, "OK", "Annuler"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(script_dialog_sheet({Kind::Alert, "m", ""}, c.language).buttons, Strings{c.first});
        EXPECT_EQ(script_dialog_sheet({Kind::Confirm, "m", ""}, c.language).buttons, (Strings{c.first, c.second}));
        EXPECT_EQ(script_dialog_sheet({Kind::Prompt, "m", ""}, c.language).buttons, (Strings{c.first, c.second}));
    }
}

TEST(ScriptDialogs, PageTextIsShownAsGiven) {
    for (const char* text : {"<b>bold</b> &amp; <i>", "100% %s %n {}", "", "line\nline\n\ttab",
                             "long long long long long long long long long long long long long long long"}) {
        shell::Sheet sheet = script_dialog_sheet({Kind::Confirm, text, ""}, UiLanguage::English);
        EXPECT_EQ(sheet.message, text);
        EXPECT_TRUE(sheet.detail.empty());
        EXPECT_TRUE(sheet.scroll_message) << "a long page text scrolls";
        EXPECT_TRUE(sheet.fields.empty());
        EXPECT_TRUE(sheet.choices.empty());
    }
}

TEST(ScriptDialogs, PromptFieldHoldsTheDefaultText) {
    shell::Sheet sheet = script_dialog_sheet({Kind::Prompt, "Name?", "<i>Ann</i>"}, UiLanguage::German);
    ASSERT_EQ(sheet.fields.size(), 1u);
    EXPECT_EQ(sheet.fields[0].text, "<i>Ann</i>");
    EXPECT_FALSE(sheet.fields[0].secret);
    EXPECT_TRUE(sheet.fields[0].label.empty());
}

TEST(ScriptDialogs, AnswerMapping) {
    struct Case {
        const char* name;
        Kind kind;
        SheetAnswer answer;
        bool confirmed;
        std::optional<std::string> text;
    } cases[] = {
        {"alert, OK", Kind::Alert, {0, -1, {}}, false, std::nullopt},
        {"alert, closed", Kind::Alert, {-1, -1, {}}, false, std::nullopt},
        {"confirm, first", Kind::Confirm, {0, -1, {}}, true, std::nullopt},
        {"confirm, second", Kind::Confirm, {1, -1, {}}, false, std::nullopt},
        {"confirm, Escape or window gone", Kind::Confirm, {-1, -1, {}}, false, std::nullopt},
        {"prompt, first", Kind::Prompt, {0, -1, {"typed"}}, false, "typed"},
        {"prompt, first with the field cleared", Kind::Prompt, {0, -1, {""}}, false, ""},
        {"prompt, second", Kind::Prompt, {1, -1, {"typed"}}, false, std::nullopt},
        {"prompt, Escape or window gone", Kind::Prompt, {-1, -1, {}}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        shell::ScriptDialogAnswer a = script_dialog_answer(c.kind, c.answer);
        EXPECT_EQ(a.confirmed, c.confirmed) << c.name;
        EXPECT_EQ(a.text, c.text) << c.name;
    }
}

}  // namespace
}  // namespace vyre::window
