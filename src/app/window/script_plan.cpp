#include "app/window/script_plan.h"

#include "lib/embedded.h"

namespace vyre::window {

using shell::Frames;

std::vector<PlannedScript> plan_page_scripts(const config::WindowConfig& w,
                                             const std::optional<std::string>& user_script) {
    std::vector<PlannedScript> plan{
        {PageScript::PageConfig, Frames::All},     {PageScript::LinkPolicy, Frames::All},
        {PageScript::OAuth, Frames::All},          {PageScript::FrameLinks, Frames::All},
        {PageScript::NativeHandle, Frames::MainOnly}, {PageScript::InjectStyle, Frames::MainOnly},
    };
    auto main = [&](PageScript s) { plan.push_back({s, Frames::MainOnly}); };
    if (w.enable_find) main(PageScript::Find);
    main(PageScript::Toast);
    main(PageScript::FullscreenPolyfill);
    main(PageScript::Event);
    main(PageScript::PageStyle);
    if (!w.dark_mode) main(PageScript::Theme);
    if (w.transparent_title_bar && !w.hide_title_bar) main(PageScript::TitleBarColor);
    if (!w.ignore_certificate_errors && !w.incognito) main(PageScript::Passkeys);
    if (user_script && user_script->find(kShellGlobalApiName) != std::string::npos)
        main(PageScript::LegacyApiAliasPlain);
    else if (w.url_type == "local")
        main(PageScript::LegacyApiAliasLocal);
    main(PageScript::UserScript);
    return plan;
}

std::string_view script_name(PageScript script) {
    switch (script) {
        case PageScript::PageConfig: return "page_config";
        case PageScript::LinkPolicy: return "link_policy";
        case PageScript::OAuth: return "oauth";
        case PageScript::FrameLinks: return "frame_links";
        case PageScript::NativeHandle: return "native_handle";
        case PageScript::InjectStyle: return "inject_style";
        case PageScript::Find: return "find";
        case PageScript::Toast: return "toast";
        case PageScript::FullscreenPolyfill: return "fullscreen_polyfill";
        case PageScript::Event: return "event";
        case PageScript::PageStyle: return "page_style";
        case PageScript::Theme: return "theme";
        case PageScript::TitleBarColor: return "title_bar_color";
        case PageScript::Passkeys: return "passkeys";
        case PageScript::LegacyApiAliasPlain: return "legacy_api_alias";
        case PageScript::LegacyApiAliasLocal: return "legacy_api_alias_local";
        case PageScript::UserScript: return "user_script";
    }
    return "";
}

std::string script_source(PageScript script, std::string_view user_script) {
    switch (script) {
        case PageScript::PageConfig: return {};  // no script: the web process sets it
        case PageScript::LinkPolicy: return std::string(embedded::script_link_policy());
        case PageScript::OAuth: return std::string(embedded::script_oauth());
        case PageScript::FrameLinks: return std::string(embedded::script_frame_links());
        case PageScript::NativeHandle: return std::string(embedded::script_native_handle());
        case PageScript::InjectStyle: return std::string(embedded::script_inject_style());
        case PageScript::Find: return std::string(embedded::script_find());
        case PageScript::Toast: return std::string(embedded::script_toast());
        case PageScript::FullscreenPolyfill: return std::string(embedded::script_fullscreen_polyfill());
        case PageScript::Event: return std::string(embedded::script_event());
        case PageScript::PageStyle: return std::string(embedded::script_page_style());
        case PageScript::Theme: return std::string(embedded::script_theme());
        case PageScript::TitleBarColor: return std::string(embedded::script_title_bar_color());
        case PageScript::Passkeys: return std::string(embedded::script_passkeys());
        case PageScript::LegacyApiAliasPlain:
            return "if (window.__VYRE_SHELL__ === undefined) window.__VYRE_SHELL__ = window.__VYRE_NATIVE__;";
        case PageScript::LegacyApiAliasLocal:
            return "if ((location.protocol === 'vyre:' || location.hostname === 'vyre.localhost') && "
                   "window.__VYRE_SHELL__ === undefined) window.__VYRE_SHELL__ = window.__VYRE_NATIVE__;";
        case PageScript::UserScript: return std::string(user_script);
    }
    return {};
}

}  // namespace vyre::window
