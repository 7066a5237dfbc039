#include "app/window/window_settings.h"

#include "app/window/script_plan.h"
#include "app/window/title_bar.h"
#include "app/window/window_labels.h"
#include "base/url.h"

namespace vyre::window {

std::string page_config_json(const config::WindowConfig& w, bool extensions_active, bool popup) {
    nlohmann::json object = w.serialize();
    if (!extensions_active) object["site_styles"] = true;
    if (popup) object["page_popup"] = true;
    std::string text;
    try {
        text = object.dump();
    } catch (const nlohmann::json::exception&) {
        text = "{}";
    }
    return text;
}

bool uses_saved_title_bar_color(const config::WindowConfig& w, const std::string& label) {
    return w.transparent_title_bar && !w.hide_title_bar && label == kMainWindowLabel;
}

shell::TitleBarStyle title_bar_style(const config::WindowConfig& w) {
    if (w.hide_title_bar) return {true, true, false};
    if (w.transparent_title_bar) return {true, false, true};
    return {false, true, false};
}

bool uses_client_title_bar(const config::WindowConfig& w) {
    return w.hide_title_bar || w.transparent_title_bar || w.navigation_buttons;
}

shell::WindowSettings window_settings(const config::VyreConfig& config, const WindowRequest& request,
                                      const BuildEnv& env) {
    const config::WindowConfig& w = config.windows.front();
    bool main_popover = request.label == kMainWindowLabel && w.popover;

    shell::WindowSettings s;
    s.label = request.label;
    s.related_to = request.opener;
    s.start_url = request.start_url;
    // Task bars and window switchers show the title: a window has one.
    s.title = w.title && !w.title->empty() ? *w.title : env.app_name;
    s.visible = request.visible;
    s.resizable = w.resizable;
    s.maximized = w.maximize && !main_popover;
    if (const std::string& ua = config.user_agent.current(); !ua.empty()) s.user_agent = ua;
    s.inner_size = fit_inner_size(w, env.primary_work_area);
    s.min_inner_size = minimum_inner_size(w);
    s.always_on_top = w.always_on_top;
    s.incognito = w.incognito;
    s.dark_theme = w.dark_mode;
    s.title_bar = title_bar_style(w);
    s.client_title_bar = uses_client_title_bar(w);
    if (w.navigation_buttons) {
        HistoryButtonTexts texts = history_button_texts(env.language);
        s.navigation_buttons = shell::NavigationButtons{texts.back, texts.forward, {}};
    }
    if (uses_saved_title_bar_color(w, request.label)) s.background_color = env.saved_title_bar_color;
    if (!config.proxy_url.empty() && Url::parse(config.proxy_url)) s.proxy_url = config.proxy_url;
    s.focused = request.features.has_value();
    s.back_forward_gestures = true;
    s.follows_desktop = main_popover;

    std::string user_script = config.user_script.value_or("");
    for (const PlannedScript& planned : plan_page_scripts(w, config.user_script)) {
        // The page object goes with the page's identity: popups share their
        // opener's scripts, but not its configuration.
        if (planned.script == PageScript::PageConfig) {
            s.page_config = page_config_json(w, env.extensions_active, request.features.has_value());
        } else {
            shell::UserScript script;
            script.source = script_source(planned.script, user_script);
            script.frames = planned.frames;
            s.scripts.push_back(std::move(script));
        }
    }

    if (w.enable_wasm) s.browser_args = {"--enable-features=SharedArrayBuffer", "--enable-unsafe-webgpu"};
    return s;
}

}  // namespace vyre::window
