/*
 * Keeps the request rules of each extension in memory, and turns every change into a new converted
 * list for the web views. load() fills an extension's entry from its folder and from the kept
 * files; the two update methods change the entry, call apply(), and put the old value back if that
 * reports an error. apply() reads the entry and not its caller's arguments, so the entry has to be
 * changed first. Dynamic rules and the choice of rulesets are written to disk only after apply()
 * succeeded, while session rules stay in memory.
 */
#include "app/extensions/net_request_state.h"

#include "app/extensions/api_call.h"
#include "app/extensions/net_request_rules.h"
#include "base/log.h"
#include "shell/files.h"
#include "shell/json_reader.h"

namespace vyre::extensions {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Rulesets of real blockers run to some megabytes.
constexpr std::size_t kRulesetLimit = 64u << 20;

// A file that is not there is reported as the error "missing", so callers have a single failure
// path for absent, unreadable and malformed files.
std::optional<json> read_json(const fs::path& path, std::size_t limit, std::string& error) {
    auto text = shell::read_text_file(path, limit);
    if (!text) return error = text.error(), std::nullopt;
    if (!*text) return error = "missing", std::nullopt;
    // The namespace is spelled out because plain `json` means nlohmann's type here.
    auto doc = vyre::json::parse(**text);
    if (!doc) return error = doc.error(), std::nullopt;
    return doc->value;
}

}  // namespace

NetRequestState::NetRequestState(ExtensionStorage& storage, std::optional<fs::path> filters)
    : storage_(storage), filters_(std::move(filters)) {}

void NetRequestState::load(const std::string& id, const fs::path& folder, const ExtensionManifest& manifest,
                           std::function<void()> ready) {
    Extension x;
    // Without the permission its rulesets are not its to apply.
    if (!asks_net_requests(manifest)) {
        // The empty entry replaces whatever an earlier load left under this id.
        extensions_[id] = std::move(x);
        return ready();
    }
    const json& raw = manifest.raw;
    const json* resources = nullptr;
    if (raw.is_object() && raw.contains("declarative_net_request") && raw["declarative_net_request"].is_object() &&
        raw["declarative_net_request"].contains("rule_resources"))
        resources = &raw["declarative_net_request"]["rule_resources"];
    if (resources && resources->is_array()) {
        for (const json& r : *resources) {
            if (!r.is_object() || !r.contains("id") || !r["id"].is_string() || !r.contains("path") || !r["path"].is_string())
                continue;
            std::string ruleset = r["id"].get<std::string>(), path = r["path"].get<std::string>();
            // relative_path() drops a leading slash, so "/rules/a.json" is looked up inside the
            // extension's folder and not at the root of the disk.
            fs::path file = (folder / fs::path(path).relative_path()).lexically_normal();
            auto inside = file.lexically_relative(folder.lexically_normal());
            std::string error;
            std::optional<json> rules;
            // A path such as "../other.json" normalizes to a place beside the folder, and its
            // relative form then begins with "..". The file is not opened in that case.
            if (inside.empty() || *inside.begin() == "..") error = "it leaves the extension";
            else rules = read_json(file, kRulesetLimit, error);
            if (!rules || !rules->is_array()) {
                log("Could not read the ruleset " + ruleset + " of the extension " + id + ": " +
                    (error.empty() ? "no list of rules" : error));
                // The ruleset stays listed with no rules, so its id is still known to
                // update_enabled_rulesets().
                rules = json::array();
            }
            x.rulesets.emplace_back(ruleset, std::move(*rules));
            if (r.value("enabled", false)) x.enabled.insert(ruleset);
        }
    }
    std::string ignored;
    if (auto kept = storage_.file(id, "rulesets")) {
        if (auto enabled = read_json(*kept, shell::kStateFileLimit, ignored); enabled && enabled->is_array()) {
            // A kept choice replaces the manifest's defaults altogether, even when it is an empty
            // list. If the file is missing or malformed, the defaults stand.
            x.enabled.clear();
            for (const json& e : *enabled)
                if (e.is_string()) x.enabled.insert(e.get<std::string>());
        }
    }
    // Kept rules are taken only if the whole list passes rule_list_fault(), because update_rules()
    // later reads each rule's id without checking it.
    if (auto kept = storage_.file(id, "dynamic-rules"))
        if (auto dynamic = read_json(*kept, kRulesetLimit, ignored); dynamic && rule_list_fault(*dynamic).empty())
            x.dynamic = std::move(*dynamic);
    bool any = !x.rulesets.empty() || !x.dynamic.empty();
    // The entry must be in the map before apply() runs, as apply() looks it up by id.
    extensions_[id] = std::move(x);
    if (!any) return ready();
    apply(id, [id, ready](std::optional<std::string> error) {
        if (error) log("Could not apply the request rules of the extension " + id + ": " + *error);
        ready();
    });
}

// Hands out a copy, and an empty list for an extension that was not loaded.
json NetRequestState::rules(const std::string& id, bool session) const {
    auto found = extensions_.find(id);
    if (found == extensions_.end()) return json::array();
    return session ? found->second.session : found->second.dynamic;
}

void NetRequestState::update_rules(const std::string& id, bool session, const json& remove_ids, const json& add,
                                   Done done) {
    auto& x = extensions_[id];
    json& list = session ? x.session : x.dynamic;
    std::set<long long> removed;
    if (remove_ids.is_array())
        for (const json& r : remove_ids)
            if (r.is_number_integer()) removed.insert(r.get<long long>());
    // The new list is built aside, so a fault leaves the current one untouched. Removal comes
    // before adding, which lets one call replace a rule: removing 5 and adding a new rule with id
    // 5 is no duplicate.
    json next = json::array();
    for (const json& rule : list)
        if (!removed.contains(rule["id"].get<long long>())) next.push_back(rule);
    if (add.is_array())
        for (const json& rule : add) next.push_back(rule);
    if (std::string fault = rule_list_fault(next); !fault.empty()) return done(fault);
    json before = std::move(list);
    list = std::move(next);
    // The entry is looked up again by id, so the callback works whether it runs at once or after
    // this call has returned.
    apply(id, [this, id, session, before, done](std::optional<std::string> error) {
        auto& x = extensions_[id];
        json& list = session ? x.session : x.dynamic;
        if (error) list = before;
        else if (!session) keep(id, "dynamic-rules", list);
        done(error);
    });
}

json NetRequestState::enabled_rulesets(const std::string& id) const {
    json out = json::array();
    auto found = extensions_.find(id);
    if (found == extensions_.end()) return out;
    // Walking the declared rulesets gives manifest order and leaves out kept names that the
    // manifest no longer has.
    for (const auto& [ruleset, _] : found->second.rulesets)
        if (found->second.enabled.contains(ruleset)) out.push_back(ruleset);
    return out;
}

void NetRequestState::update_enabled_rulesets(const std::string& id, const json& enable, const json& disable,
                                              Done done) {
    auto& x = extensions_[id];
    std::set<std::string> next = x.enabled;
    // Disabling goes first, so a name in both lists ends up enabled. An unknown name in either
    // list ends the call before x.enabled is changed.
    for (const auto* names : {&disable, &enable}) {
        if (!names->is_array()) continue;
        for (const json& name : *names) {
            bool known = false;
            for (const auto& [ruleset, _] : x.rulesets) known = known || (name.is_string() && name == ruleset);
            if (!known) return done("Invalid ruleset id: " + (name.is_string() ? name.get<std::string>() : name.dump()));
            if (names == &enable) next.insert(name.get<std::string>());
            else next.erase(name.get<std::string>());
        }
    }
    std::set<std::string> before = x.enabled;
    x.enabled = next;
    apply(id, [this, id, before, done](std::optional<std::string> error) {
        auto& x = extensions_[id];
        if (error) x.enabled = before;
        else keep(id, "rulesets", enabled_rulesets(id));
        done(error);
    });
}

// Joins the enabled static rules, the dynamic rules and the session rules, in that order, which
// also decides ties of priority and rank in the conversion. The whole list is rebuilt on each
// change.
void NetRequestState::apply(const std::string& id, Done done) {
    const Extension& x = extensions_[id];
    json all = json::array();
    for (const auto& [ruleset, rules] : x.rulesets)
        if (x.enabled.contains(ruleset))
            for (const json& r : rules) all.push_back(r);
    for (const json* list : {&x.dynamic, &x.session})
        for (const json& r : *list) all.push_back(r);
    ContentBlockerRules converted = content_blocker_rules(all);
    // apply() meets the same skipped rules again on each change; the set lets each mix of
    // extension, rule id and reason be logged once.
    for (const SkippedRule& s : converted.skipped)
        if (logged_.insert(id + "\n" + s.id.dump() + "\n" + s.why).second)
            log("Skipped the request rule " + s.id.dump() + " of the extension " + id + ": " + s.why);
    filters_.set(id, converted.rules.empty() ? std::string() : converted.rules.dump(), std::move(done));
}

// A failure to write is only logged: the rules stay in force for this run, and the caller is not
// told. The folder has to exist before the write, and an error in making it is passed on to the
// same log line.
void NetRequestState::keep(const std::string& id, const char* what, const json& value) {
    auto file = storage_.file(id, what);
    if (!file) return;
    auto made = shell::ensure_private_dir(file->parent_path());
    auto written = made ? shell::write_file_atomic(*file, value.dump()) : Result<void>(fail(made.error()));
    if (!written) log("Could not keep the request rules of the extension " + id + ": " + written.error());
}

}  // namespace vyre::extensions
