// The application menu as plain data: which entries, in which order, with
// which labels, ids and accelerators. Rendering it is the shell's job.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/languages.h"
#include "shell/menu.h"

namespace vyre {

// An installed web extension as the menu needs it.
struct ExtensionEntry {
    std::string identifier, display_name;
    bool has_page = false;
    bool has_options = false;  // an options page besides its popup or its action's item
    bool has_action = false;   // its item is its action, popup or not
};

struct MenuInputs {
    bool new_window_enabled = false;
    bool find_enabled = false;
    std::vector<ExtensionEntry> extensions;
    std::string app_name;  // as app_menu_name gives it
    UiLanguage language = UiLanguage::English;
};

// The product name, else the package name unless it is the tool's own
// ("vyre" in any case), else "Vyre"; both trimmed of white space.
std::string app_menu_name(std::string_view product_name, std::string_view package_name);
// The program's name, as its menu, its windows' titles and About show it.
std::string program_name(std::string_view product_name);

// The id of the extension's own item in the Extensions submenu.
std::string extension_item_id(std::string_view identifier);

// The whole menu bar: application submenu, File, Edit, View, Navigation,
// Extensions (only when an extension has a page or an action), Window, Help.
shell::MenuBar build_menu_model(const MenuInputs& inputs);

// One line per entry, indented under its submenu title; stable, for tests
// and logs.
std::string describe_menu(const shell::MenuBar& bar);

struct ClearCacheTexts {
    std::string title, text, confirm, cancel;
};
ClearCacheTexts clear_cache_texts(UiLanguage language);

struct OpenUrlTexts {
    std::string title, explanation, open, cancel;
};
OpenUrlTexts open_url_texts(UiLanguage language);

}  // namespace vyre
