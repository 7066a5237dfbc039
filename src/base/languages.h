// The languages the program speaks in. Two choices, on purpose apart: the
// program's own texts (menus, tray, dialogs) follow the user's preference as
// GLib orders it (LANGUAGE first), while download toasts, which pages see,
// read LANG first, the order pages of this application always had.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vyre {

// The catalogue of texts has a column per value, in this order; keep them stable.
enum class UiLanguage { English = 0, SimplifiedChinese = 1, TraditionalChinese = 2, German = 3, French = 4 };

// The language for one preference entry such as "de_DE.UTF-8", "zh-Hant-TW"
// or "C"; anything unknown, and an empty text, gives English.
UiLanguage ui_language_for(std::string_view first_preference);

// Reads the system preference anew on every call, so a changed environment
// shows in the next text built.
UiLanguage detect_ui_language();

// Whether download toasts are in Chinese. The page's language tag decides
// when given; otherwise the first of LANG, LC_ALL, LC_MESSAGES and LANGUAGE
// that is set (empty counts). Chinese for a text starting with "zh" or
// holding "CN", "TW" or "HK". `env` gives none for a variable that is unset
// or not valid UTF-8; without it, the process environment.
bool prefers_chinese(const std::optional<std::string>& tag,
                     const std::function<std::optional<std::string>(const char*)>& env);
bool prefers_chinese(const std::optional<std::string>& tag);

}  // namespace vyre
