#include "lib/ui_language.h"

#include <glib.h>

#include <string>
#include <vector>

#include "shell/text.h"

namespace vyre {
namespace {

// Empty parts count, so "zh--tw" still reads as zh + tw.
std::vector<std::string_view> split_tag(std::string_view tag) {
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

}  // namespace

UiLanguage ui_language_for(std::string_view first_preference) {
    const std::string tag = ascii_lower(first_preference);
    const std::vector<std::string_view> parts = split_tag(tag);
    const std::string_view primary = parts.front();
    if (primary == "zh") {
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

}  // namespace vyre
