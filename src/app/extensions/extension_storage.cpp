#include "app/extensions/extension_storage.h"

#include "shell/files.h"
#include "shell/json_reader.h"

namespace vyre::extensions {

using nlohmann::json;

namespace {

bool valid_area(const std::string& area) { return area == "local" || area == "sync"; }

// The keys a request names, as texts; an error for anything else.
Result<std::vector<std::string>> key_list(const json& keys) {
    std::vector<std::string> out;
    if (keys.is_string()) return std::vector<std::string>{keys.get<std::string>()};
    if (keys.is_array()) {
        for (const auto& k : keys) {
            if (!k.is_string()) return fail("a key is not a text");
            out.push_back(k.get<std::string>());
        }
        return out;
    }
    if (keys.is_object()) {
        for (const auto& [k, _] : keys.items()) out.push_back(k);
        return out;
    }
    return fail("keys must be a text, a list of texts or an object");
}

}  // namespace

std::optional<std::filesystem::path> ExtensionStorage::file(const std::string& id, const std::string& area) const {
    if (!folder_) return std::nullopt;
    return *folder_ / (id + "." + area + ".json");
}

Result<json*> ExtensionStorage::area(const std::string& id, const std::string& name) {
    if (!valid_area(name)) return fail("no storage area " + name);
    std::string key = id + "." + name;
    auto found = areas_.find(key);
    if (found != areas_.end()) return &found->second;
    json value = json::object();
    if (auto path = file(id, name)) {
        auto text = shell::read_text_file(*path);
        if (!text) return fail("the storage cannot be read: " + text.error());
        if (*text) {
            auto doc = vyre::json::parse(**text);
            if (!doc) return fail("the stored items cannot be read: " + doc.error());
            // A damaged file is kept as it is until the next write replaces it.
            if (doc->value.is_object()) value = std::move(doc->value);
        }
    }
    return &areas_.emplace(key, std::move(value)).first->second;
}

Result<json> ExtensionStorage::replace(const std::string& id, const std::string& name, json next) {
    auto current = area(id, name);
    if (!current) return fail(current.error());
    json changes = json::object();
    for (const auto& [k, v] : (*current)->items())
        if (!next.contains(k)) changes[k] = {{"oldValue", v}};
    for (const auto& [k, v] : next.items()) {
        auto old = (*current)->find(k);
        if (old != (*current)->end() && *old == v) continue;
        json change = {{"newValue", v}};
        if (old != (*current)->end()) change["oldValue"] = *old;
        changes[k] = std::move(change);
    }
    if (changes.empty()) return changes;
    if (auto path = file(id, name)) {
        if (auto made = shell::ensure_private_dir(path->parent_path()); !made) return fail(made.error());
        std::string text = next.dump(-1, ' ', false, json::error_handler_t::replace);
        if (auto written = shell::write_file_atomic(*path, text); !written) return fail(written.error());
    }
    **current = std::move(next);
    return changes;
}

Result<json> ExtensionStorage::get(const std::string& id, const std::string& name, const json& keys) {
    auto current = area(id, name);
    if (!current) return fail(current.error());
    if (keys.is_null()) return **current;
    auto list = key_list(keys);
    if (!list) return fail(list.error());
    json out = json::object();
    for (const auto& k : *list) {
        auto found = (*current)->find(k);
        if (found != (*current)->end())
            out[k] = *found;
        else if (keys.is_object())
            out[k] = keys[k];
    }
    return out;
}

Result<json> ExtensionStorage::set(const std::string& id, const std::string& name, const json& items) {
    if (!items.is_object()) return fail("the items must be an object");
    auto current = area(id, name);
    if (!current) return fail(current.error());
    json next = **current;
    for (const auto& [k, v] : items.items()) next[k] = v;
    return replace(id, name, std::move(next));
}

Result<json> ExtensionStorage::remove(const std::string& id, const std::string& name, const json& keys) {
    auto list = key_list(keys);
    if (!list) return fail(list.error());
    auto current = area(id, name);
    if (!current) return fail(current.error());
    json next = **current;
    for (const auto& k : *list) next.erase(k);
    return replace(id, name, std::move(next));
}

Result<json> ExtensionStorage::clear(const std::string& id, const std::string& name) {
    return replace(id, name, json::object());
}

}  // namespace vyre::extensions
