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

namespace {

// A window key as the text sets it and as the page object shows it.
struct WindowKey {
    json::Field<WindowConfig> field;
    nlohmann::json (*page_value)(const WindowConfig&);
};

template <typename T>
nlohmann::json page_value(const T& value) {
    return value;  // doubles stay floats in the text: 1200.0
}

template <typename T>
nlohmann::json page_value(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

template <auto Member>
constexpr WindowKey window_key(json::Field<WindowConfig> field) {
    return {field, [](const WindowConfig& w) { return page_value(w.*Member); }};
}

template <auto Member>
constexpr WindowKey required_key(std::string_view name) {
    return window_key<Member>(json::required<Member>(name));
}

template <auto Member>
constexpr WindowKey defaulted_key(std::string_view name) {
    return window_key<Member>(json::defaulted<Member>(name));
}

// The same rows as the reader takes them.
template <std::size_t N>
struct FieldTable {
    json::Field<WindowConfig> fields[N];
};

template <std::size_t N>
constexpr FieldTable<N> fields_of(const WindowKey (&keys)[N]) {
    FieldTable<N> table{};
    for (std::size_t i = 0; i < N; ++i) table.fields[i] = keys[i].field;
    return table;
}

}  // namespace

// Every key a window has, once. Declaration order: the order of the array
// form, and the order in which missing keys are looked for.
static constexpr WindowKey window_keys[] = {
    required_key<&WindowConfig::url>("url"),
    required_key<&WindowConfig::hide_title_bar>("hide_title_bar"),
    defaulted_key<&WindowConfig::transparent_title_bar>("transparent_title_bar"),
    defaulted_key<&WindowConfig::hide_window_decorations>("hide_window_decorations"),
    required_key<&WindowConfig::fullscreen>("fullscreen"),
    required_key<&WindowConfig::maximize>("maximize"),
    required_key<&WindowConfig::width>("width"),
    required_key<&WindowConfig::height>("height"),
    required_key<&WindowConfig::resizable>("resizable"),
    required_key<&WindowConfig::url_type>("url_type"),
    required_key<&WindowConfig::always_on_top>("always_on_top"),
    required_key<&WindowConfig::dark_mode>("dark_mode"),
    required_key<&WindowConfig::disabled_web_shortcuts>("disabled_web_shortcuts"),
    required_key<&WindowConfig::activation_shortcut>("activation_shortcut"),
    required_key<&WindowConfig::hide_on_close>("hide_on_close"),
    required_key<&WindowConfig::incognito>("incognito"),
    defaulted_key<&WindowConfig::restore_last_url>("restore_last_url"),
    defaulted_key<&WindowConfig::password_autosave>("password_autosave"),
    defaulted_key<&WindowConfig::title>("title"),
    required_key<&WindowConfig::enable_wasm>("enable_wasm"),
    defaulted_key<&WindowConfig::new_window>("new_window"),
    required_key<&WindowConfig::start_to_tray>("start_to_tray"),
    defaulted_key<&WindowConfig::force_internal_navigation>("force_internal_navigation"),
    defaulted_key<&WindowConfig::internal_url_regex>("internal_url_regex"),
    defaulted_key<&WindowConfig::enable_find>("enable_find"),
    defaulted_key<&WindowConfig::navigation_buttons>("navigation_buttons"),
    defaulted_key<&WindowConfig::hide_dock_icon>("hide_dock_icon"),
    defaulted_key<&WindowConfig::popover>("popover"),
    defaulted_key<&WindowConfig::site_styles>("site_styles"),
    defaulted_key<&WindowConfig::zoom>("zoom"),
    defaulted_key<&WindowConfig::min_width>("min_width"),
    defaulted_key<&WindowConfig::min_height>("min_height"),
    defaulted_key<&WindowConfig::ignore_certificate_errors>("ignore_certificate_errors"),
};

static constexpr auto window_fields = fields_of(window_keys);

static Result<void> decode(json::Value v, WindowConfig& out) {
    return json::decode_record(v, "WindowConfig", window_fields.fields, out);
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
    for (const WindowKey& key : window_keys) out[std::string(key.field.name)] = key.page_value(*this);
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
