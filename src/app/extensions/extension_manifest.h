// Installed extensions: which folders hold one, what each is called and
// which page it offers, and the whole manifest the host runs it from.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/extensions/action_state.h"
#include "app/extensions/web_accessible.h"
#include "base/result.h"

namespace vyre::extensions {

// What the menu and the page windows know of an installed extension.
struct ExtensionRecord {
    std::string id;                   // the folder's name
    std::string name;                 // display name; the id when there is none
    std::optional<std::string> page;  // relative to the extension's root, no leading "/"
    bool options_too = false;         // an options page besides its popup or its action's item
    bool action = false;              // an action, browser_action or page_action, popup or not

    bool operator==(const ExtensionRecord&) const = default;
};

// The folders directly inside `directory` that hold a regular file
// "manifest.json" (links followed), in path order. Unreadable: empty.
std::vector<std::filesystem::path> list_extension_directories(const std::filesystem::path& directory);

// None when the folder has no name or its manifest is no JSON text. Never
// logs. The name is in `ui_language` (such as "de_AT") where the extension
// has it, as i18n.getMessage would find it; without a language, in the
// default locale.
std::optional<ExtensionRecord> read_extension_manifest(const std::filesystem::path& folder,
                                                       std::optional<std::string_view> ui_language = std::nullopt);

// The records of every listed folder whose manifest reads.
std::vector<ExtensionRecord> discover_extensions(const std::filesystem::path& directory,
                                                 std::optional<std::string_view> ui_language = std::nullopt);

// The host of the extension's "webkit-extension://" addresses: the id when
// it is a valid lower-case DNS label, else "x" and the hex of its first 28
// bytes.
std::string extension_url_host(std::string_view id);

enum class RunAt { document_start, document_end, document_idle };

struct ContentScript {
    std::vector<std::string> matches, exclude_matches;
    std::vector<std::string> js, css;  // paths inside the extension, no leading "/"
    RunAt run_at = RunAt::document_idle;
    bool all_frames = false;
    // Also frames with no address of their own (about:blank, about:srcdoc)
    // whose creator is on one of `matches`.
    bool match_about_blank = false;
};

struct Background {
    enum class Kind { none, scripts, page, service_worker };
    Kind kind = Kind::none;
    std::vector<std::string> scripts;  // kind scripts; the service worker's one script
    std::string page;                  // kind page
    bool module = false;               // "type": "module"
};

struct ExtensionManifest {
    int manifest_version = 0;
    std::string name;  // localised
    std::string version;
    std::optional<std::string> default_locale;
    std::vector<ContentScript> content_scripts;
    Background background;
    // API permissions; host patterns (v3 host_permissions, and the patterns
    // a v2 manifest lists among its permissions) apart.
    std::vector<std::string> permissions, optional_permissions;
    std::vector<std::string> host_permissions, optional_host_permissions;
    std::optional<std::string> popup_page, options_page;  // no leading "/"
    // Which of the manifest's keys is its action, and that key's title.
    ActionKind action = ActionKind::none;
    std::string action_title;
    std::vector<WebAccessible> web_accessible;  // what pages other than its own may load
    nlohmann::json raw;  // the manifest with its "__MSG_…__" texts localised
};

// Whether the manifest names one of `names` among its API permissions.
bool asks_permission(const ExtensionManifest& manifest, std::initializer_list<std::string_view> names);

// The manifest of the extension in `folder`, its texts in `ui_language`
// (such as "de_AT") where the extension has them. The error says what makes
// the manifest unusable.
Result<ExtensionManifest> load_extension_manifest(const std::filesystem::path& folder, std::string_view ui_language);

}  // namespace vyre::extensions
