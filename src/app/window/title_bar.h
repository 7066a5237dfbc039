// What the title bar decides, as plain data: its button texts, what a double
// click on it does, and the colour it remembers.
#pragma once

#include <string>
#include <string_view>

#include "base/languages.h"
#include "shell/window.h"

namespace vyre::window {

struct HistoryButtonTexts {
    std::string back, forward;
};

HistoryButtonTexts history_button_texts(UiLanguage language);

enum class TitleBarAction { Nothing, Minimize, ToggleMaximize };

struct TitleBarWindow {
    bool fullscreen = false;
    bool resizable = true;
};

// `setting` is the desktop's gtk-titlebar-double-click: "none" does nothing,
// "minimize" minimises, and every other value (or none) toggles the
// maximised state of a resizable window. A full-screen window never reacts.
TitleBarAction title_bar_action(std::string_view setting, const TitleBarWindow& window);

// Runs the desktop's double-click action on `window` now.
void perform_title_bar_double_click(shell::Window& window);

// The remembered colour as the file holds it: "r,g,b".
std::string title_bar_color_text(const shell::Rgb& color);

}  // namespace vyre::window
