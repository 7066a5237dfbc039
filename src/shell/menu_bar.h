// Renders a MenuBar as each window's GTK menu bar.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/menu.h"

namespace vyre::shell {

class Window;

struct MenuBarSpec {
    MenuBar model;
    std::string app_name;  // for About
    // An item of the application's own was chosen (a check item already
    // shows its new mark).
    std::function<void(const std::string& id)> on_item;
};

// "CmdOrCtrl+Shift+L" as GTK writes it, "<Primary><Shift>l"; none for a key
// it cannot read.
std::optional<std::string> gtk_accelerator(std::string_view accelerator);

}  // namespace vyre::shell
