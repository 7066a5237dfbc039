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

// A page's request, of no particular frame or page.
shell::ScriptDialogRequest asked(Kind kind, std::string message, std::string default_text = "") {
    return {kind, std::move(message), std::move(default_text), std::nullopt, 0};
}

// The accepting button comes first, and script_dialog_answer relies on that when it reads index 0
// as yes. An alert has this one button alone. The calls name no asker and no stop, so the defaults
// add neither a line above the message nor a further button.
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
        EXPECT_EQ(script_dialog_sheet(asked(Kind::Alert, "m"), c.language).buttons, Strings{c.first});
        EXPECT_EQ(script_dialog_sheet(asked(Kind::Confirm, "m"), c.language).buttons, (Strings{c.first, c.second}));
        EXPECT_EQ(script_dialog_sheet(asked(Kind::Prompt, "m"), c.language).buttons, (Strings{c.first, c.second}));
    }
}

TEST(ScriptDialogs, PageTextIsShownAsGiven) {
    // Markup, entities, format signs, an empty text and line breaks must come through unchanged,
    // neither interpreted nor trimmed.
    for (const char* text : {"<b>bold</b> &amp; <i>", "100% %s %n {}", "", "line\nline\n\ttab",
                             "long long long long long long long long long long long long long long long"}) {
        shell::Sheet sheet = script_dialog_sheet(asked(Kind::Confirm, text), UiLanguage::English);
        EXPECT_EQ(sheet.message, text);
        EXPECT_TRUE(sheet.detail.empty());
        // This holds for the empty text too, so scrolling does not depend on the length.
        EXPECT_TRUE(sheet.scroll_message) << "a long page text scrolls";
        EXPECT_TRUE(sheet.fields.empty());
        EXPECT_TRUE(sheet.choices.empty());
    }
}

TEST(ScriptDialogs, PromptFieldHoldsTheDefaultText) {
    shell::Sheet sheet = script_dialog_sheet(asked(Kind::Prompt, "Name?", "<i>Ann</i>"), UiLanguage::German);
    // An assertion that ends the test, because reading fields[0] of an empty vector below would be
    // undefined behaviour.
    ASSERT_EQ(sheet.fields.size(), 1u);
    EXPECT_EQ(sheet.fields[0].text, "<i>Ann</i>");
    EXPECT_FALSE(sheet.fields[0].secret);
    EXPECT_TRUE(sheet.fields[0].label.empty());
}

// Another site's frame is named, in the text and the title; the page's own
// text cannot take that place. The stop comes last, after the usual buttons.
TEST(ScriptDialogs, NamesAnotherSitesFrameAndOffersTheStopLast) {
    using A = DialogAsker::Kind;
    struct Case {
        // The kind of asker and its origin text. The origin is empty for the page's own site and
        // for an unknown frame, and the latter gets a general sentence in place of a name.
        DialogAsker asker;
        UiLanguage language;
        bool offer_stop;
        const char* named;  // the line above the message
        Strings buttons;
    } cases[] = {
        {{A::Site, ""}, UiLanguage::English, false, "", {"OK", "Cancel"}},
        {{A::Other, "https://evil.test"}, UiLanguage::English, false, "https://evil.test says:", {"OK", "Cancel"}},
        {{A::Other, "http://x.test:81"}, UiLanguage::German, true, "http://x.test:81 meldet:",
         {"OK", "Abbrechen", "Weitere Dialoge dieser Seite blockieren"}},
        {{A::Unknown, ""}, UiLanguage::French, false, "Une page d'un autre site indique :", {"OK", "Annuler"}},
        {{A::Site, ""}, UiLanguage::English, true, "", {"OK", "Cancel", "Stop Dialogs from This Page"}},
    };
    for (const Case& c : cases) {
        shell::Sheet sheet = script_dialog_sheet(asked(Kind::Confirm, "Norvik password:"), c.language, c.asker,
                                                 c.offer_stop);
        // The name goes into detail and title, and the page's words stay in message, so a page
        // cannot write its own text into the line that says who is asking.
        EXPECT_EQ(sheet.detail, c.named);
        EXPECT_EQ(sheet.title, c.named);
        EXPECT_EQ(sheet.message, "Norvik password:");
        EXPECT_EQ(sheet.buttons, c.buttons) << c.named;
    }
    // An alert has one usual button, so the stop is at index 1 here, where a confirm or prompt has
    // it at index 2.
    EXPECT_EQ(script_dialog_sheet(asked(Kind::Alert, "m"), UiLanguage::English, {}, true).buttons,
              (Strings{"OK", "Stop Dialogs from This Page"}));
}

// A confirm answers through confirmed and a prompt through text, and both count index 0 alone as
// acceptance. The second button, the stop at index 2 and -1 for a sheet closed without a button
// come out as a refusal. An alert has nothing to report, so even its OK gives false and no text.
TEST(ScriptDialogs, AnswerMapping) {
    struct Case {
        const char* name;
        Kind kind;
        // The first value is the index of the button, and the last holds the texts of the fields.
        SheetAnswer answer;
        bool confirmed;
        // An empty string is a prompt accepted with its field cleared, and no value is a prompt
        // that was refused. The page can tell these apart, so they must not be merged. Text typed
        // before a refusal is dropped.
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
        {"confirm, stop the page's dialogs", Kind::Confirm, {2, -1, {}}, false, std::nullopt},
        {"prompt, stop the page's dialogs", Kind::Prompt, {2, -1, {"typed"}}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        shell::ScriptDialogAnswer a = script_dialog_answer(c.kind, c.answer);
        EXPECT_EQ(a.confirmed, c.confirmed) << c.name;
        EXPECT_EQ(a.text, c.text) << c.name;
    }
}

}  // namespace
}  // namespace vyre::window
