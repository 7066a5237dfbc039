// Choosing the languages: the interface's from the first preferred language,
// the download toasts' from the page's tag or LANG first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/languages.h"

namespace vyre {
namespace {

using L = UiLanguage;

// Only a first part of de, fr or zh leaves English; a zh then turns traditional if any later part
// is exactly TW, HK, MO or Hant, whatever its case, and is simplified otherwise. So
// "zh_HK.Big5-HKSCS" is traditional by its HK, while "zh-twn" stays simplified.
TEST(UiLanguage, FirstPreferenceTable) {
    struct Case {
        std::string_view preference;
        UiLanguage expected;
    };
    const std::vector<Case> cases{
        // GLib's locale forms
        {"de_DE.UTF-8", L::German},
        {"de_DE@euro", L::German},
        {"fr_CA@euro", L::French},
        {"zh_TW.UTF-8", L::TraditionalChinese},
        {"zh_HK.Big5-HKSCS", L::TraditionalChinese},
        {"zh_CN", L::SimplifiedChinese},
        {"zh_CN.UTF-8", L::SimplifiedChinese},
        {"zh_MO", L::TraditionalChinese},
        {"C", L::English},
        {"POSIX", L::English},
        {"C.UTF-8", L::English},
        {"", L::English},
        // language tags
        {"zh-Hans-CN", L::SimplifiedChinese},
        {"zh", L::SimplifiedChinese},
        {"zh-Hant-TW", L::TraditionalChinese},
        {"zh-TW", L::TraditionalChinese},
        {"zh-HK", L::TraditionalChinese},
        {"zh-hant", L::TraditionalChinese},
        {"zh-Latn-HK", L::TraditionalChinese},  // any later part counts
        {"de-AT", L::German},
        {"fr-CA", L::French},
        {"en-GB", L::English},
        {"es-ES", L::English},
        {"ja-JP", L::English},
        // case and exactness
        {"DE", L::German},
        {"ZH_tw", L::TraditionalChinese},
        {"zh--tw", L::TraditionalChinese},  // an empty part in between hides nothing
        {"zh-twn", L::SimplifiedChinese},   // parts compare exactly
        {"zh-Hantx", L::SimplifiedChinese},
        {"tw", L::English},  // only a first part of zh looks further
        {"deu", L::English},
        {"fra_FR", L::English},
        {"-de", L::English},  // the first part is empty
        {"d\xC3\xA9", L::English},
        {"zh-\xC3\xA4", L::SimplifiedChinese},
    };
    // EXPECT lets the loop go on, so one run reports each failing row; the quotes keep the empty
    // preference visible in the message.
    for (const auto& c : cases) EXPECT_EQ(ui_language_for(c.preference), c.expected) << '"' << c.preference << '"';
}

// Sets variables for one test and puts the old values back.
class EnvGuard {
public:
    // A null value unsets the variable. The old value is saved just the first time a name is set:
    // the test below sets LANGUAGE four times, and saving again would record the test's own
    // "de_DE.UTF-8" as the value to put back.
    void set(const char* name, const char* value) {
        if (saved_.end() == std::find_if(saved_.begin(), saved_.end(), [&](auto& s) { return s.first == name; })) {
            const char* old = std::getenv(name);
            // The text is copied because a later setenv may invalidate the pointer from getenv.
            // nullopt means the variable was unset, which the destructor must tell from set but
            // empty.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Runs on every way out of the test, a failed ASSERT included. The order of the entries does
    // not matter, as no name occurs twice.
    ~EnvGuard() {
        for (auto& [name, old] : saved_) {
            if (old)
                setenv(name.c_str(), old->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// GLib reads LANGUAGE first; each call must see the current value.
TEST(UiLanguage, DetectFollowsTheEnvironmentOnEveryCall) {
    EnvGuard env;
    env.set("LANGUAGE", "de_DE.UTF-8");
    EXPECT_EQ(detect_ui_language(), L::German);
    env.set("LANGUAGE", "zh_TW.UTF-8");
    EXPECT_EQ(detect_ui_language(), L::TraditionalChinese);
    env.set("LANGUAGE", "fr_CA@euro");
    EXPECT_EQ(detect_ui_language(), L::French);
    // LANGUAGE still holds "fr_CA@euro" here and would outrank LC_ALL, so it has to go first.
    // LC_ALL in turn outranks LC_MESSAGES and LANG, so whatever the machine has in those two does
    // not sway the result.
    env.set("LANGUAGE", nullptr);
    env.set("LC_ALL", "C");
    EXPECT_EQ(detect_ui_language(), L::English);
    env.set("LC_ALL", "zh_CN.UTF-8");
    EXPECT_EQ(detect_ui_language(), L::SimplifiedChinese);
}

// A tag that is present decides alone. Without one, the first of the variables that is set
// decides, even when it is empty. Unlike the interface's rule, a Chinese region counts after any
// language ("en-HK", "xx-CN") and case matters.
TEST(DownloadToastLanguage, Rule) {
    struct Case {
        const char* name;
        // nullopt is a page without a tag, which hands the choice to the environment; an empty
        // string is a tag and ends the search.
        std::optional<std::string> tag;
        std::map<std::string, std::string> env;
        bool chinese;
    };
    // Used where a tag must win. With an empty environment those rows would give false anyway and
    // prove nothing about the order.
    const std::map<std::string, std::string> chinese_env{{"LANG", "zh_CN.UTF-8"}};
    const std::vector<Case> cases{
        {"zh-TW", "zh-TW", {}, true},
        {"zh", "zh", {}, true},
        {"en-HK", "en-HK", {}, true},
        {"xx-CN", "xx-CN", {}, true},
        {"ZH-cn: case-sensitive", "ZH-cn", {}, false},
        {"en-US", "en-US", chinese_env, false},
        {"an empty tag still decides", "", chinese_env, false},
        {"LANG decides before LC_ALL", std::nullopt, {{"LANG", "en_US.UTF-8"}, {"LC_ALL", "zh_CN.UTF-8"}}, false},
        {"LC_ALL without LANG", std::nullopt, {{"LC_ALL", "zh_CN.UTF-8"}}, true},
        {"empty LANG decides", std::nullopt, {{"LANG", ""}, {"LC_ALL", "zh_CN.UTF-8"}}, false},
        {"LC_MESSAGES before LANGUAGE", std::nullopt, {{"LC_MESSAGES", "zh_HK.UTF-8"}, {"LANGUAGE", "en"}}, true},
        {"LANGUAGE last", std::nullopt, {{"LANGUAGE", "zh_TW:en"}}, true},
        {"other variables do not count", std::nullopt, {{"LC_CTYPE", "zh_CN.UTF-8"}}, false},
        {"nothing set", std::nullopt, {}, false},
    };
    for (const Case& c : cases) {
        // Stands in for getenv, so the real environment is neither read nor changed and no
        // EnvGuard is needed. A missing name gives nullopt and an empty value stays an empty
        // string, the difference the "empty LANG decides" row rests on.
        auto env = [&c](const char* name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        EXPECT_EQ(prefers_chinese(c.tag, env), c.chinese) << c.name;
    }
}

}  // namespace
}  // namespace vyre
