#include "app/window/title_bar.h"

#include "base/text.h"
#include "base/ui_texts.h"
#include "shell/title_bar.h"

namespace vyre::window {

HistoryButtonTexts history_button_texts(UiLanguage language) {
    return {std::string(ui_text(TextId::BackButton, language)), std::string(ui_text(TextId::Forward, language))};
}

TitleBarAction title_bar_action(std::string_view setting, const TitleBarWindow& window) {
    if (window.fullscreen) return TitleBarAction::Nothing;
    setting = trim_ascii(setting);
    if (setting == "none") return TitleBarAction::Nothing;
    if (setting == "minimize") return TitleBarAction::Minimize;
    return window.resizable ? TitleBarAction::ToggleMaximize : TitleBarAction::Nothing;
}

void perform_title_bar_double_click(shell::Window& w) {
    switch (title_bar_action(shell::title_bar_double_click_setting(), {w.is_fullscreen(), w.is_resizable()})) {
        case TitleBarAction::Nothing: break;
        case TitleBarAction::Minimize: w.minimize(); break;
        case TitleBarAction::ToggleMaximize: w.set_maximized(!w.is_maximized()); break;
    }
}

std::string title_bar_color_text(const shell::Rgb& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

}  // namespace vyre::window
