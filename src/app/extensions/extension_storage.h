// What storage.local and storage.sync keep for an extension: one JSON
// object per area, in a file of the data folder, or in memory only for a
// host that keeps nothing (incognito).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace vyre::extensions {

class ExtensionStorage {
public:
    // `folder` none: memory only.
    explicit ExtensionStorage(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

    // keys: null (everything), a text, a list of texts, or an object whose
    // values stand in for missing items.
    Result<nlohmann::json> get(const std::string& id, const std::string& area, const nlohmann::json& keys);
    // Each returns the storage.onChanged changes ({key: {oldValue, newValue}}),
    // empty when nothing changed; on a failed write nothing changes.
    Result<nlohmann::json> set(const std::string& id, const std::string& area, const nlohmann::json& items);
    Result<nlohmann::json> remove(const std::string& id, const std::string& area, const nlohmann::json& keys);
    Result<nlohmann::json> clear(const std::string& id, const std::string& area);

    // The file of an area (local or sync); none for memory only.
    std::optional<std::filesystem::path> file(const std::string& id, const std::string& area) const;

private:
    Result<nlohmann::json*> area(const std::string& id, const std::string& area);
    Result<nlohmann::json> replace(const std::string& id, const std::string& area, nlohmann::json next);

    std::optional<std::filesystem::path> folder_;
    std::map<std::string, nlohmann::json> areas_;  // id + "." + area
};

}  // namespace vyre::extensions
