#include "app/window/script_plan.h"

#include <algorithm>

#include "app/window/page_scripts.h"

namespace vyre::window {

using shell::Frames;

std::vector<PlannedScript> plan_page_scripts(const config::WindowConfig& w,
                                             const std::optional<std::string>& user_script) {
    std::vector<PlannedScript> plan{
        {PageScript::PageConfig, Frames::All},        {PageScript::EveryFrame, Frames::All},
        {PageScript::NativeHandle, Frames::MainOnly}, {PageScript::InjectStyle, Frames::MainOnly},
        {PageScript::Toast, Frames::MainOnly},        {PageScript::FullscreenPolyfill, Frames::MainOnly},
        {PageScript::Event, Frames::MainOnly},        {PageScript::PageStyle, Frames::MainOnly},
    };
    auto main = [&](PageScript s) { plan.push_back({s, Frames::MainOnly}); };
    if (w.enable_find) {
        auto style = std::find(plan.begin(), plan.end(), PlannedScript{PageScript::InjectStyle, Frames::MainOnly});
        plan.insert(style + 1, {PageScript::Find, Frames::MainOnly});
    }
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
#define VYRE_PAGE_SCRIPT(id, file, ...) \
    case PageScript::id: return #file;
#include "app/window/scripts/page_scripts.def"
#undef VYRE_PAGE_SCRIPT
        case PageScript::LegacyApiAliasPlain: return "legacy_api_alias";
        case PageScript::LegacyApiAliasLocal: return "legacy_api_alias_local";
        case PageScript::UserScript: return "user_script";
    }
    return "";
}

std::string script_source(PageScript script, std::string_view user_script) {
    switch (script) {
        case PageScript::PageConfig: return {};  // no script: the web process sets it
#define VYRE_PAGE_SCRIPT(id, file, ...) \
    case PageScript::id: return std::string(embedded::script_##file());
#include "app/window/scripts/page_scripts.def"
#undef VYRE_PAGE_SCRIPT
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
