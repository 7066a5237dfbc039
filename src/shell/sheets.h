// Modal dialogs over one window that answer later, through a callback,
// instead of running a loop of their own: the window's page goes on while
// one shows, and whoever asked can close it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vyre::shell {

class Window;

// A line of text to fill in; Return in it chooses the first button.
struct SheetField {
    std::string label;  // none when empty
    std::string text;   // what it holds at first
    bool secret = false;
    std::string placeholder;  // shown greyed while it is empty
};

struct Sheet {
    std::string message;
    std::string detail;                // may be empty
    std::vector<std::string> buttons;  // the first is the default; Escape answers none
    // A list to pick one from, the first picked, the arrow keys moving the
    // pick; may be empty.
    std::vector<std::string> choices;
    std::vector<SheetField> fields;    // under the texts, the first focused; may be empty
    // The message may be long (a page's): it scrolls instead of growing the
    // dialog past the screen.
    bool scroll_message = false;
    bool warning = false;  // a warning's icon, for what cannot be undone
    std::string title;     // the dialog's own title; none when empty
};

struct SheetAnswer {
    int button = -1;  // none: closed, escaped, or its window went
    int choice = -1;  // the choice picked, when there were choices
    std::vector<std::string> texts;  // each field's text as answered; empty when none
};

class SheetHandle {
public:
    struct State;
    SheetHandle() = default;
    explicit SheetHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    // Closes the dialog, which answers none; does nothing once answered.
    void close() const;

private:
    std::shared_ptr<State> state_;
};

// Shows `sheet` over `window`. `done` is called exactly once, on the main
// thread, also when the window is destroyed under it. Page text is shown
// as plain text.
SheetHandle present_sheet(Window& window, const Sheet& sheet, std::function<void(SheetAnswer)> done);
// The same with no window to stand over, modal to the whole program.
SheetHandle present_sheet(const Sheet& sheet, std::function<void(SheetAnswer)> done);

// Whether a dialog made for `window` shows over it.
bool has_sheet(const Window& window);
// Whether any modal window of the program shows.
bool modal_window_shown();

}  // namespace vyre::shell
