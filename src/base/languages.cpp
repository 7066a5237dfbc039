/*
 * Chooses languages by two separate routes. ui_language_for splits a lowercased tag and judges its
 * parts, and detect_ui_language feeds it the first name GLib lists. prefers_chinese instead
 * searches the raw text of a page tag or an environment variable for a few marks.
 */
#include "base/languages.h"

#include <glib.h>

#include <string>
#include <vector>

#include "base/text.h"

namespace vyre {
namespace {

// Empty parts count, so "zh--tw" still reads as zh + tw.
std::vector<std::string_view> split_tag(std::string_view tag) {
    // The parts are views into `tag`, which must outlive them. Empty text still yields one empty
    // part, so front() is valid for the caller.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= tag.size(); ++i) {
        if (i == tag.size() || tag[i] == '-' || tag[i] == '_' || tag[i] == '.' || tag[i] == '@') {
            parts.push_back(tag.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Case matters here: "en_HK.UTF-8" counts as Chinese, "en_hk" does not.
bool chinese_text(std::string_view s) {
    return s.starts_with("zh") || s.find("CN") != std::string_view::npos || s.find("TW") != std::string_view::npos ||
           s.find("HK") != std::string_view::npos;
}

std::optional<std::string> process_env(const char* name) {
    const char* value = std::getenv(name);
    // Text that is not UTF-8 reads as unset, which lets prefers_chinese move on to the next
    // variable.
    if (!value || !g_utf8_validate(value, -1, nullptr)) return std::nullopt;
    return std::string(value);
}

}  // namespace

UiLanguage ui_language_for(std::string_view first_preference) {
    const std::string tag = ascii_lower(first_preference);
    const std::vector<std::string_view> parts = split_tag(tag);
    const std::string_view primary = parts.front();
    if (primary == "zh") {
        // The script or region may stand anywhere after "zh": "zh_HK.UTF-8" splits into zh, hk,
        // utf and 8 and gives Traditional.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const std::string_view p = parts[i];
            if (p == "hant" || p == "tw" || p == "hk" || p == "mo") return UiLanguage::TraditionalChinese;
        }
        return UiLanguage::SimplifiedChinese;
    }
    if (primary == "de") return UiLanguage::German;
    if (primary == "fr") return UiLanguage::French;
    return UiLanguage::English;  // also "C" and "POSIX"
}

UiLanguage detect_ui_language() {
    // GLib recomputes this list whenever LANGUAGE, LC_ALL, LC_MESSAGES or LANG
    // changed since the last call; it always ends with "C".
    const gchar* const* names = g_get_language_names();
    if (names == nullptr || names[0] == nullptr) return UiLanguage::English;
    return ui_language_for(names[0]);
}

bool prefers_chinese(const std::optional<std::string>& tag,
                     const std::function<std::optional<std::string>(const char*)>& env) {
    if (tag) return chinese_text(*tag);
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        // The first variable present settles it: LANG=en_US.UTF-8 gives false even when LC_ALL is
        // zh_CN.UTF-8.
        if (auto value = env(name)) return chinese_text(*value);
    }
    return false;
}

bool prefers_chinese(const std::optional<std::string>& tag) { return prefers_chinese(tag, process_env); }

}  // namespace vyre
