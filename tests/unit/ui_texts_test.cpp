// The catalogue of the program's texts: every message has words in every
// language, values land where each language puts them, and places that word a
// message apart keep their own words.
#include <gtest/gtest.h>

#include <string>

#include "base/ui_texts.h"

namespace vyre {
namespace {

using L = UiLanguage;
constexpr L kLanguages[] = {L::English, L::SimplifiedChinese, L::TraditionalChinese, L::German, L::French};

std::size_t placeholders(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("{}"); at != std::string_view::npos; at = text.find("{}", at + 2)) ++n;
    return n;
}

// A translation that lost or doubled the name or site would show a bare "{}"
// or drop the value.
TEST(UiTexts, EveryTextHasWordsAndTheEnglishPlaceholders) {
    for (std::size_t i = 0; i < kTextCount; ++i) {
        const auto id = static_cast<TextId>(i);
        const std::string_view english = ui_text(id, L::English);
        EXPECT_FALSE(english.empty()) << "text " << i;
        for (L language : kLanguages) {
            EXPECT_EQ(placeholders(ui_text(id, language)), placeholders(english))
                << "text " << i << " in language " << static_cast<int>(language);
        }
    }
}

TEST(UiTexts, LanguageFallsBackToEnglish) {
    struct Case {
        TextId id;
        L language;
        const char* want;
    } cases[] = {
        {TextId::Cancel, L::German, "Abbrechen"},
        {TextId::Cancel, L::TraditionalChinese, "取消"},
        {TextId::Cancel, static_cast<L>(9), "Cancel"},  // a value outside the enumeration
        {TextId::DownloadFailed, L::SimplifiedChinese, "下载失败~"},
        {TextId::DownloadFailed, L::German, "Download failed~"},  // toasts have no German
        {TextId::DownloadFailed, L::TraditionalChinese, "Download failed~"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui_text(c.id, c.language), c.want) << static_cast<int>(c.id) << " " << static_cast<int>(c.language);
    }
}

// The menu's Back and the title bar's back button are one word in English but
// two in simplified Chinese.
TEST(UiTexts, MenuAndTitleBarBackStayApart) {
    EXPECT_EQ(ui_text(TextId::Back, L::SimplifiedChinese), "后退");
    EXPECT_EQ(ui_text(TextId::BackButton, L::SimplifiedChinese), "返回");
}

TEST(UiTexts, ValuesFillThePlaceholdersInOrder) {
    struct Case {
        const char* name;
        std::string got;
        const char* want;
    } cases[] = {
        {"name first in German", ui_text(TextId::QuitApp, L::German, {"Mail"}), "Mail beenden"},
        {"two values in order", ui_text(TextId::PasskeyConsent, L::English, {"Mail", "sign in to a.test"}),
         "“Mail” is trying to sign in to a.test."},
        {"a value goes in verbatim", ui_text(TextId::PasskeyConsent, L::French, {"{}", "x"}), "« {} » souhaite x."},
        {"a placeholder past the values stays", ui_text(TextId::PasskeyConsent, L::English, {"Mail"}),
         "“Mail” is trying to {}."},
        {"a value without a placeholder is left out", ui_text(TextId::Cancel, L::English, {"x"}), "Cancel"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

}  // namespace
}  // namespace vyre
