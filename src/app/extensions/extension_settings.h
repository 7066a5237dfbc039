// The settings an extension ships and the copy kept of its current ones:
// the lists of settings identifiers, the snapshot file, and what each reply
// of the extension's hidden settings page means.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vyre::extensions {

inline constexpr const char* kSettingsPage = "vyre-settings.html";
inline constexpr const char* kShippedSettings = "vyre-settings.json";
inline constexpr const char* kSettingsFolder = "extension-settings";

// What the host evaluates in the settings page.
inline constexpr const char* kPollScript =
    "window.vyreSettings ? [vyreSettings.state, vyreSettings.version, vyreSettings.id].join(' ') : ''";
inline constexpr const char* kSnapshotScript = "window.vyreSettings ? vyreSettings.snapshot : ''";
inline constexpr const char* kRestartScript = "window.vyreSettings && vyreSettings.restart(); 0";

// One of the scripts above as the body of a function that returns what
// its last statement gives: "a(); b" -> "a(); return (b);".
std::string settings_script_body(std::string_view script);

inline constexpr const char* kIdsList = "ids";
inline constexpr const char* kAppliedList = "applied";
inline constexpr std::size_t kIdsLimit = 64;

// The folder the settings are kept in, which start-up gives the
// application (its data folder's kSettingsFolder) along with the extensions
// directory.
struct ExtensionSettingsFolder {
    std::filesystem::path path;
};

// The settings page's address relative to the extension's base: with
// "#apply" while a shipped snapshot is being applied.
std::string settings_page_reference(bool apply);

// Creates the folder (0700) when needed and replaces the file (0600) whole.
Result<void> write_settings_file(const std::filesystem::path& path, std::string_view bytes);

// The settings folder's files. Without a folder nothing is read or written:
// lists read empty and notes are dropped.
class SettingsFiles {
public:
    explicit SettingsFiles(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

    // folder / (id + "." + suffix); none without a folder.
    std::optional<std::filesystem::path> file_path(std::string_view id, std::string_view suffix) const;
    // One identifier a line; a missing or unreadable file is an empty list.
    std::vector<std::string> read_list(std::string_view id, std::string_view list) const;
    // Appends `value` unless empty or listed, keeping the last `limit`
    // (0: all). An identifier with a line break is refused. Failures are
    // logged; false then.
    bool note(std::string_view id, std::string_view list, std::string_view value, std::size_t limit = 0) const;
    // Writes id + ".json" as given; false (logged) when it could not be kept.
    bool keep_snapshot(std::string_view id, std::string_view snapshot) const;

private:
    std::optional<std::filesystem::path> folder_;
};

// The shipped snapshot's non-empty "id" without line breaks; none otherwise.
std::optional<std::string> read_shipped_settings_id(const std::filesystem::path& extension_folder);

enum class ExchangeState { applying, done, watching };

struct SettingsExchange {
    std::string name;  // the extension identifier
    std::string last_id;
    bool incognito = false;
    ExchangeState state = ExchangeState::watching;
};

// How an extension's exchange starts; none: it takes no part. A shipped id
// found only among the seen ones counts as applied from now on.
std::optional<ExchangeState> choose_start_state(std::string_view id, const std::optional<std::string>& shipped_id,
                                                bool incognito, const SettingsFiles& files);

// What the host does after a poll reply.
enum class ReplyAction {
    nothing = 0,
    take_snapshot = 1,
    reload_plainly = 2,
    remove = 3,
    restart = 4,
    no_exchange = 5,
};

// Reads "state version id" and moves the exchange on (none: no exchange).
ReplyAction classify_settings_reply(SettingsExchange* exchange, std::string_view reply, const SettingsFiles& files);

// A snapshot reply kept on disk: its "id" noted and remembered. Anything
// but JSON with a text "id" is ignored.
void keep_settings_snapshot(SettingsExchange& exchange, std::string_view snapshot, const SettingsFiles& files);

}  // namespace vyre::extensions
