// The language of the program's own texts (menus, tray, dialogs), chosen from
// the user's first preferred language.
#pragma once

#include <string_view>

namespace vyre {

// Texts tables are indexed by these values; keep them stable.
enum class UiLanguage { English = 0, SimplifiedChinese = 1, TraditionalChinese = 2, German = 3, French = 4 };

// The language for one preference entry such as "de_DE.UTF-8", "zh-Hant-TW"
// or "C"; anything unknown, and an empty text, gives English.
UiLanguage ui_language_for(std::string_view first_preference);

// Reads the system preference anew on every call, so a changed environment
// shows in the next text built.
UiLanguage detect_ui_language();

}  // namespace vyre
