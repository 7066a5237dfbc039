#include "app/config/config.h"

#include "shell/json_reader.h"
#include "util/download_proxy.h"

namespace vyre::config {

// The decoders live in this namespace (not an unnamed one) so that the
// reader's generic decoders find them by argument-dependent lookup.

template <typename T>
static Result<void> decode(json::Value v, PlatformSpecific<T>& out) {
    static constexpr json::Field<PlatformSpecific<T>> fields[] = {
        json::required<&PlatformSpecific<T>::macos>("macos"),
        json::required<&PlatformSpecific<T>::linux_>("linux"),
        json::required<&PlatformSpecific<T>::windows>("windows"),
    };
    return json::decode_record(v, "PlatformSpecific", fields, out);
}

// Declaration order: the order of the array form, and the order in which
// missing keys are looked for.
static constexpr json::Field<WindowConfig> window_fields[] = {
    json::required<&WindowConfig::url>("url"),
    json::required<&WindowConfig::hide_title_bar>("hide_title_bar"),
    json::defaulted<&WindowConfig::transparent_title_bar>("transparent_title_bar"),
    json::defaulted<&WindowConfig::hide_window_decorations>("hide_window_decorations"),
    json::required<&WindowConfig::fullscreen>("fullscreen"),
    json::required<&WindowConfig::maximize>("maximize"),
    json::required<&WindowConfig::width>("width"),
    json::required<&WindowConfig::height>("height"),
    json::required<&WindowConfig::resizable>("resizable"),
    json::required<&WindowConfig::url_type>("url_type"),
    json::required<&WindowConfig::always_on_top>("always_on_top"),
    json::required<&WindowConfig::dark_mode>("dark_mode"),
    json::required<&WindowConfig::disabled_web_shortcuts>("disabled_web_shortcuts"),
    json::required<&WindowConfig::activation_shortcut>("activation_shortcut"),
    json::required<&WindowConfig::hide_on_close>("hide_on_close"),
    json::required<&WindowConfig::incognito>("incognito"),
    json::defaulted<&WindowConfig::restore_last_url>("restore_last_url"),
    json::defaulted<&WindowConfig::password_autosave>("password_autosave"),
    json::defaulted<&WindowConfig::title>("title"),
    json::required<&WindowConfig::enable_wasm>("enable_wasm"),
    json::defaulted<&WindowConfig::new_window>("new_window"),
    json::required<&WindowConfig::start_to_tray>("start_to_tray"),
    json::defaulted<&WindowConfig::force_internal_navigation>("force_internal_navigation"),
    json::defaulted<&WindowConfig::internal_url_regex>("internal_url_regex"),
    json::defaulted<&WindowConfig::enable_find>("enable_find"),
    json::defaulted<&WindowConfig::navigation_buttons>("navigation_buttons"),
    json::defaulted<&WindowConfig::hide_dock_icon>("hide_dock_icon"),
    json::defaulted<&WindowConfig::popover>("popover"),
    json::defaulted<&WindowConfig::site_styles>("site_styles"),
    json::defaulted<&WindowConfig::zoom>("zoom"),
    json::defaulted<&WindowConfig::min_width>("min_width"),
    json::defaulted<&WindowConfig::min_height>("min_height"),
    json::defaulted<&WindowConfig::ignore_certificate_errors>("ignore_certificate_errors"),
};

static Result<void> decode(json::Value v, WindowConfig& out) {
    return json::decode_record(v, "WindowConfig", window_fields, out);
}

// A proxy the downloads cannot use is refused when the configuration is
// read, in words that quote none of it (it may hold a password): passed on,
// it would fail every download, and the web engine would log it whole.
static Result<void> decode_proxy_url(json::Value v, VyreConfig& out) {
    std::string text;
    if (auto r = json::decode(v, text); !r) return r;
    if (auto proxy = download::parse_download_proxy(text); !proxy)
        return json::error_at("invalid proxy_url: " + proxy.error(), v.pos());
    out.proxy_url = std::move(text);
    return {};
}

// The members no key can set are absent here and keep their empty values.
static constexpr json::Field<VyreConfig> config_fields[] = {
    json::required<&VyreConfig::windows>("windows"),
    json::required<&VyreConfig::user_agent>("user_agent"),
    json::required<&VyreConfig::system_tray>("system_tray"),
    json::required<&VyreConfig::system_tray_path>("system_tray_path"),
    json::defaulted<&VyreConfig::system_tray_resource>("system_tray_resource"),
    json::Field<VyreConfig>{"proxy_url", true, decode_proxy_url},
    json::defaulted<&VyreConfig::download_dir>("download_dir"),
    json::defaulted<&VyreConfig::basic_auth>("basic_auth"),
    json::defaulted<&VyreConfig::multi_instance>("multi_instance"),
    json::defaulted<&VyreConfig::multi_window>("multi_window"),
    json::defaulted<&VyreConfig::launch_at_login>("launch_at_login"),
    json::defaulted<&VyreConfig::content_blocking>("content_blocking"),
};

Result<VyreConfig> parse_vyre_config(std::string_view text) {
    auto doc = json::parse(text);
    if (!doc) return fail(doc.error());
    VyreConfig config;
    if (auto r = json::decode_record(doc->root(), "VyreConfig", config_fields, config); !r) return fail(r.error());
    return config;
}

nlohmann::json WindowConfig::serialize() const {
    nlohmann::json out = nlohmann::json::object();
    out["url"] = url;
    out["hide_title_bar"] = hide_title_bar;
    out["transparent_title_bar"] = transparent_title_bar;
    out["hide_window_decorations"] = hide_window_decorations;
    out["fullscreen"] = fullscreen;
    out["maximize"] = maximize;
    out["width"] = width;  // doubles stay floats in the text: 1200.0
    out["height"] = height;
    out["resizable"] = resizable;
    out["url_type"] = url_type;
    out["always_on_top"] = always_on_top;
    out["dark_mode"] = dark_mode;
    out["disabled_web_shortcuts"] = disabled_web_shortcuts;
    out["activation_shortcut"] = activation_shortcut;
    out["hide_on_close"] = hide_on_close;
    out["incognito"] = incognito;
    out["restore_last_url"] = restore_last_url;
    out["password_autosave"] = password_autosave;
    out["title"] = title ? nlohmann::json(*title) : nlohmann::json(nullptr);
    out["enable_wasm"] = enable_wasm;
    out["new_window"] = new_window;
    out["start_to_tray"] = start_to_tray;
    out["force_internal_navigation"] = force_internal_navigation;
    out["internal_url_regex"] = internal_url_regex;
    out["enable_find"] = enable_find;
    out["navigation_buttons"] = navigation_buttons;
    out["hide_dock_icon"] = hide_dock_icon;
    out["popover"] = popover;
    out["site_styles"] = site_styles;
    out["zoom"] = zoom;
    out["min_width"] = min_width;
    out["min_height"] = min_height;
    out["ignore_certificate_errors"] = ignore_certificate_errors;
    return out;
}

bool should_restore_last_url(const WindowConfig& window) {
    return window.restore_last_url && window.url_type == "web" && !window.incognito;
}

bool runs_as_accessory(const VyreConfig& config) {
    const WindowConfig* first = config.first_window();
    if (!first) return false;
    return first->popover || (first->hide_dock_icon && config.system_tray.current());
}

}  // namespace vyre::config
