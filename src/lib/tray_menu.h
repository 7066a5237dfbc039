// The tray's menu and icon as plain data: which items in which language,
// and which picture the icon shows.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/languages.h"
#include "base/result.h"
#include "shell/menu.h"

namespace vyre {

inline constexpr const char* kTrayAlwaysOnTopId = "tray_always_on_top";

struct TrayMenuInputs {
    UiLanguage language = UiLanguage::English;
    bool popover_mode = false;
    bool new_window_enabled = false;
    bool always_on_top = false;  // the check item's first mark, popover mode only
};

// [New Window], Hide, Show, Quit; popover mode adds Always on Top between
// two separators before Quit.
std::vector<shell::MenuEntry> build_tray_menu(const TrayMenuInputs& inputs);

struct TrayIconInputs {
    std::optional<std::string> resource;  // system_tray_resource: a file beside the executable
    std::function<Result<std::filesystem::path>()> executable;  // the running program, canonical
    std::string path;  // system_tray_path; empty for none
    bool has_window_icon = false;
    std::function<bool(const std::filesystem::path&)> exists;  // a file is there
};

struct TrayIconChoice {
    enum class Kind { File, WindowIcon, None };
    Kind kind = Kind::None;
    std::filesystem::path file;
    bool operator==(const TrayIconChoice&) const = default;
};

// Whether a picture file loads; the error says why not.
using IconLoader = std::function<Result<void>(const std::filesystem::path&)>;

// The resource beside the executable, else the configured path, else the
// window icon, else none. Only a resource that is there beside the program
// and does not load is an error: the program was shipped broken. One that is
// not there belongs to another layout (a program run from elsewhere).
Result<TrayIconChoice> choose_tray_icon(const TrayIconInputs& inputs, const IconLoader& load);

}  // namespace vyre
