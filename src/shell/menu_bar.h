// Renders a MenuBar as each window's GTK menu bar.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/accelerator.h"
#include "shell/menu.h"

namespace vyre::shell {

class Window;

struct MenuBarSpec {
    MenuBar model;
    std::string app_name;  // for About
    // An item of the application's own was chosen (a check item already
    // shows its new mark).
    std::function<void(const std::string& id)> on_item;
    // Whether the key of the item `id` goes to it before the window's page
    // has the key; none: the page always has it first.
    std::function<bool(Window&, const std::string& id)> key_before_page;
};

}  // namespace vyre::shell
