// The application configuration: the records, their strict reader and the
// small rules derived from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace vyre::config {

template <typename T>
struct PlatformSpecific {
    T macos{};
    T linux_{};
    T windows{};

    // The member this build runs on; the one place that chooses it.
    const T& current() const { return linux_; }
};

struct WindowConfig {
    std::string url;
    bool hide_title_bar = false;
    bool transparent_title_bar = false;
    bool hide_window_decorations = false;
    bool fullscreen = false;
    bool maximize = false;
    double width = 0;
    double height = 0;
    bool resizable = false;
    std::string url_type;
    bool always_on_top = false;
    bool dark_mode = false;
    bool disabled_web_shortcuts = false;
    std::string activation_shortcut;
    bool hide_on_close = false;
    bool incognito = false;
    bool restore_last_url = true;
    bool password_autosave = false;
    std::optional<std::string> title;
    bool enable_wasm = false;
    bool new_window = false;
    bool start_to_tray = false;
    bool force_internal_navigation = false;
    std::string internal_url_regex;
    bool enable_find = false;
    bool navigation_buttons = false;
    bool hide_dock_icon = false;
    bool popover = false;
    bool site_styles = true;
    std::uint32_t zoom = 100;
    double min_width = 0;
    double min_height = 0;
    bool ignore_certificate_errors = false;

    // The page object: every key the text may set, sorted by name
    // (nlohmann::json objects are ordered maps).
    nlohmann::json serialize() const;
};

struct VyreConfig {
    std::vector<WindowConfig> windows;
    PlatformSpecific<std::string> user_agent;
    PlatformSpecific<bool> system_tray;
    std::string system_tray_path;
    std::optional<std::string> system_tray_resource;
    std::string proxy_url;
    std::string download_dir;
    bool basic_auth = false;
    bool multi_instance = false;
    bool multi_window = false;
    bool launch_at_login = false;
    std::vector<std::string> content_blocking;

    // Members no key of the text can set.
    std::optional<std::string> user_script;
    std::optional<std::string> extensions_dir;
    std::optional<std::string> local_site_dir;
    bool apply_shell_identity = false;

    const WindowConfig* first_window() const { return windows.empty() ? nullptr : &windows.front(); }
};

// Strict reader: duplicate keys, missing required keys (first in declaration
// order), integer-only zoom; the error names the key and the line and column.
Result<VyreConfig> parse_vyre_config(std::string_view text);

bool should_restore_last_url(const WindowConfig& window);
bool runs_as_accessory(const VyreConfig& config);

}  // namespace vyre::config
