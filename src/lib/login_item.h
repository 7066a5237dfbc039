// Starting the program at login: an autostart desktop entry of its own,
// kept in line with the configuration at every start.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace vyre {

// $XDG_CONFIG_HOME/autostart (an absolute value only, as the base directory
// rules want), else $HOME/.config/autostart; none without either.
std::optional<std::filesystem::path> autostart_dir(const char* xdg_config_home, const char* home);

// The entry that starts `executable`, named `product_name`; it carries the
// mark by which the program knows the entry as its own.
Result<std::string> login_item_entry(const std::string& product_name, const std::string& executable);

struct LoginItemRequest {
    bool enabled = false;
    std::string identifier;  // the entry's file name, before ".desktop"
    std::string product_name;
    std::string executable;
    std::filesystem::path autostart_dir;
};

enum class LoginItemChange { Written, Unchanged, Removed, NoneThere, NotOurs };

// Writes the entry (through a temporary file and a rename) unless it holds
// that text already, or removes it when it is off; an entry of that name
// that the program did not write is never removed.
Result<LoginItemChange> sync_login_item(const LoginItemRequest& request);

// sync_login_item for the running program and the user's folders; failures
// are logged, a missing home is silent.
void update_login_item(bool enabled, const std::string& identifier, const std::string& product_name);

}  // namespace vyre
