// The program's icon in the desktop's tray: a StatusNotifierItem with its
// menu over dbusmenu on the session bus, or, where no watcher runs, an
// XEmbed status icon. A menu model goes in; choices and clicks come out.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/menu.h"

namespace vyre::shell {

struct StatusIconClick {
    enum class Button { Left, Right, Middle };
    Button button = Button::Left;
    bool down = false;
    // The icon's rectangle, screen coordinates; unit as `logical` says.
    double x = 0, y = 0, width = 0, height = 0;
    bool logical = false;
};

struct StatusIconSpec {
    std::string id;  // unique on the bus
    std::string title;
    std::vector<MenuEntry> menu;
    std::optional<std::filesystem::path> icon_file;
    bool use_window_icon = false;  // the default window icon, when no file
    bool menu_on_left_click = false;
    std::function<void(const std::string& id)> on_item;
    std::function<void(const StatusIconClick&)> on_click;
};

class StatusIcon {
public:
    enum class Kind { NotifierItem, XEmbed };
    virtual ~StatusIcon() = default;
    virtual Kind kind() const = 0;
    // Whether a panel shows it now: a watcher took the item, or a tray
    // manager is there to embed the icon.
    virtual bool reachable() const = 0;
    virtual void set_check(const std::string& id, bool on) = 0;
};

// The item when a watcher runs, else the XEmbed icon. Main thread.
Result<std::unique_ptr<StatusIcon>> create_status_icon(StatusIconSpec spec);

// Whether the file is a picture GDK can load; the error says why not.
Result<void> load_icon_file(const std::filesystem::path& file);
// Whether the application has a default window icon.
bool has_window_icon();

}  // namespace vyre::shell
