// A program's menu bar as assistive technology reads it (AT-SPI): what a
// user's screen reader would say of its items. The program must start with
// its accessibility bridge on (no NO_AT_BRIDGE in its environment).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vyre::test {

struct AccessibleItem {
    std::string label;
    bool sensitive = false;
    bool visible = false;
};

// The items of the submenu `title` of the first menu bar of the program
// `pid`, in order; empty when there is none (yet).
std::vector<AccessibleItem> accessible_menu_items(pid_t pid, const std::string& title);

}  // namespace vyre::test
