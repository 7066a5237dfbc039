// What a screen reader gets of a program's windows (AT-SPI, read by the
// accessibility probe, one process a read): the way a test reads a page the
// program shows in a window of its own, such as an extension's popup,
// without a channel of the test's into the program. The program must start
// without NO_AT_BRIDGE (Session sets it).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vyre::test {

class Accessibility {
public:
    // Each element's name and text in the window titled `title` of the
    // program `pid`, depth first, one a line; nullopt when no such window.
    std::optional<std::string> window_text(pid_t pid, const std::string& title);
    struct Box {
        int x, y, width, height;  // on the screen
    };
    // Where the elements of that window whose name or text is `label` are
    // shown, in document order, for a click there.
    std::vector<Box> boxes_of(pid_t pid, const std::string& title, const std::string& label);
    struct MenuItem {
        std::string label;
        bool sensitive = false;
        bool visible = false;
    };
    // The items of the menu `title` in the program's first menu bar, in
    // order; empty when there is none (yet).
    std::vector<MenuItem> menu_items(pid_t pid, const std::string& title);
};

}  // namespace vyre::test
