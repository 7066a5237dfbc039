// Key combinations as the configuration writes them ("CmdOrCtrl+Shift+L"):
// the menu's keys and the activation shortcut read them with this one parser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vyre::shell {

struct Accelerator {
    bool control = false;  // Ctrl, Control, Cmd, Command, CmdOrCtrl: Control on Linux
    bool shift = false;
    bool alt = false;  // Alt, Option
    bool super = false;  // Super, Meta
    // The key as GDK names it: "l", "0", "equal", "F11", "BackSpace".
    std::string key;
    bool operator==(const Accelerator&) const = default;
};

// Modifiers in any order and any case, then one key, joined by "+"; white
// space around each part is ignored. A "+" last is the plus key itself.
Result<Accelerator> parse_accelerator(std::string_view text);

// As GTK writes it, "<Primary><Shift>l"; none for text the parser refuses.
std::optional<std::string> gtk_accelerator(std::string_view text);

}  // namespace vyre::shell
