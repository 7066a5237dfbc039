// The declarativeNetRequest rules of every extension: its static rulesets
// (those enabled), its dynamic rules (kept across runs) and its session
// rules, as one content-blocker list per extension on every app web view.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/extensions/extension_manifest.h"
#include "app/extensions/extension_storage.h"
#include "shell/content_filters.h"

namespace vyre::extensions {

class NetRequestState {
public:
    // `filters`: where compiled lists are kept; none keeps them for the run.
    NetRequestState(ExtensionStorage& storage, std::optional<std::filesystem::path> filters);

    // Reads the extension's rulesets and kept rules, and puts its list on
    // the web views; `ready` then (failed or not).
    void load(const std::string& id, const std::filesystem::path& folder, const ExtensionManifest& manifest,
              std::function<void()> ready);
    void add_window(shell::Window& window) { filters_.add_window(window); }

    using Done = std::function<void(std::optional<std::string> error)>;
    nlohmann::json rules(const std::string& id, bool session) const;
    // Removes the rules of `remove_ids`, then adds `add`; an id taken
    // twice is an error and changes nothing. `done` once the list is on
    // the web views.
    void update_rules(const std::string& id, bool session, const nlohmann::json& remove_ids,
                      const nlohmann::json& add, Done done);
    nlohmann::json enabled_rulesets(const std::string& id) const;
    void update_enabled_rulesets(const std::string& id, const nlohmann::json& enable, const nlohmann::json& disable,
                                 Done done);

private:
    struct Extension {
        std::vector<std::pair<std::string, nlohmann::json>> rulesets;  // id, rules; in manifest order
        std::set<std::string> enabled;
        nlohmann::json dynamic = nlohmann::json::array(), session = nlohmann::json::array();
    };
    void apply(const std::string& id, Done done);
    void keep(const std::string& id, const char* what, const nlohmann::json& value);

    ExtensionStorage& storage_;
    shell::ContentFilters filters_;
    std::map<std::string, Extension> extensions_;
    std::set<std::string> logged_;  // skipped rules already told
};

}  // namespace vyre::extensions
