// A menu as plain data: what the shell renders as a window's menu bar.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vyre::shell {

// An item of the application's own: chosen, it reports its id.
struct MenuItem {
    std::string id;
    std::string label;
    bool enabled = true;
    std::optional<std::string> accelerator;  // "CmdOrCtrl+Shift+L" syntax
    bool visible = true;
};

struct MenuCheckItem {
    std::string id;
    std::string label;
    bool enabled = true;
    bool checked = false;
    std::optional<std::string> accelerator;
};

// An item whose action the platform provides.
struct MenuStandardItem {
    enum class Kind {
        About, Services, Hide, HideOthers, ShowAll, Quit, CloseWindow, Undo, Redo, Cut, Copy, Paste, SelectAll,
        FullScreen, Minimize, Zoom
    };
    Kind kind;
    std::optional<std::string> label;
};

struct MenuSeparator {};

using MenuEntry = std::variant<MenuItem, MenuCheckItem, MenuStandardItem, MenuSeparator>;

struct Submenu {
    std::string title;
    std::vector<MenuEntry> entries;
};

struct MenuBar {
    std::vector<Submenu> submenus;
};

}  // namespace vyre::shell
