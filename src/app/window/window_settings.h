// The builder's decisions, from configuration to shell settings, as plain data.
#pragma once

#include <optional>
#include <string>

#include "app/config/config.h"
#include "app/window/sizing.h"
#include "base/languages.h"
#include "app/window/window_request.h"
#include "shell/window.h"

namespace vyre::window {

// What the builder found out before deciding.
struct BuildEnv {
    std::optional<WorkArea> primary_work_area;
    std::optional<shell::Rgb> saved_title_bar_color;
    bool extensions_active = false;
    UiLanguage language = UiLanguage::English;
    std::string app_name;  // the title of a window whose configuration has none
};

// The page object `window.vyreConfig` of the first window configuration, as JSON.
std::string page_config_json(const config::WindowConfig& w, bool extensions_active, bool popup);

// Whether the saved title-bar colour applies to this window.
bool uses_saved_title_bar_color(const config::WindowConfig& w, const std::string& label);

// Title bar flags: transparent, full-size content, title hidden.
shell::TitleBarStyle title_bar_style(const config::WindowConfig& w);

// A header bar of the program's own: the page-tinted bar, the one laid over
// the page when the title bar is hidden, or the one that holds the history
// buttons.
bool uses_client_title_bar(const config::WindowConfig& w);

// Everything but the hooks; needs at least one window configuration.
shell::WindowSettings window_settings(const config::VyreConfig& config, const WindowRequest& request,
                                      const BuildEnv& env);

}  // namespace vyre::window
