/*
 * Decides whether a page's command may run, by matching the caller against the capabilities added
 * so far. parse_capability turns JSON text into a Capability, and AccessControl::add compiles its
 * remote patterns once, so that allows() need not parse them at each call. allows() translates the
 * command into a permission name and looks for it in the capabilities that cover both the caller's
 * label and its origin. Whatever cannot be parsed or matched ends in a refusal, and a denial
 * outweighs any grant.
 */
#include "shell/capability.h"

#include <algorithm>

#include "base/url.h"
#include "shell/json_reader.h"

namespace vyre::shell {

// Reads the nested "remote" object. An empty list of urls covers no remote origin at all.
static Result<void> decode(json::Value v, Capability::Remote& out) {
    static constexpr json::Field<Capability::Remote> fields[] = {
        json::defaulted<&Capability::Remote::urls>("urls"),
    };
    return json::decode_record(v, "Remote", fields, out);
}

static constexpr json::Field<Capability> capability_fields[] = {
    json::defaulted<&Capability::schema>("$schema"),
    json::required<&Capability::identifier>("identifier"),
    json::defaulted<&Capability::description>("description"),
    json::required<&Capability::webviews>("webviews"),
    json::defaulted<&Capability::local>("local"),
    json::defaulted<&Capability::remote>("remote"),
    json::required<&Capability::permissions>("permissions"),
};

// Checks only the form of the JSON; the remote patterns are still plain text here and are first
// parsed in AccessControl::add.
Result<Capability> parse_capability(std::string_view text) {
    auto doc = json::parse(text);
    if (!doc) return fail(doc.error());
    Capability capability;
    if (auto r = json::decode_record(doc->root(), "Capability", capability_fields, capability); !r)
        return fail(r.error());
    return capability;
}

// Splits at the first star and recurses on what follows it. "popup-*" on "popup-12" strips
// "popup-", then tries the empty rest against "12", "2" and "", and the last one matches. The loop
// runs up to and including label.size() so that a star can also take in all of the text.
bool label_matches(std::string_view glob, std::string_view label) {
    auto star = glob.find('*');
    if (star == std::string_view::npos) return glob == label;
    std::string_view head = glob.substr(0, star);
    if (!label.starts_with(head)) return false;
    std::string_view rest = glob.substr(star + 1);
    label.remove_prefix(head.size());
    // Try every split: globs are a handful of characters.
    for (size_t i = 0; i <= label.size(); ++i)
        if (label_matches(rest, label.substr(i))) return true;
    return false;
}

static std::string kebab(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

// A plug-in command without a "|" has no permission name; the empty result makes allows() refuse
// it.
std::string permission_for(std::string_view command) {
    constexpr std::string_view prefix = "plugin:";
    if (!command.starts_with(prefix)) return "allow-" + kebab(command);
    command.remove_prefix(prefix.size());
    auto bar = command.find('|');
    if (bar == std::string_view::npos) return {};
    std::string plugin(command.substr(0, bar));
    std::string action = "allow-" + kebab(command.substr(bar + 1));
    // The permissions of these four carry a "core:" prefix; other plug-ins use their bare name.
    bool core = plugin == "window" || plugin == "webview" || plugin == "app" || plugin == "event";
    return (core ? "core:" : "") + plugin + ":" + action;
}

// Parses every pattern before storing anything, so a refused capability leaves the existing
// entries untouched. Identifiers are not compared: capabilities add up.
Result<void> AccessControl::add(Capability capability) {
    Entry entry;
    for (const auto& text : capability.remote.urls) {
        auto pattern = OriginPattern::parse(text);
        if (!pattern) return fail("\"" + text + "\" is no remote address pattern");
        entry.remote.push_back(*pattern);
    }
    entry.capability = std::move(capability);
    entries_.push_back(std::move(entry));
    return {};
}

namespace {

// A plug-in's "default" set: everything the plug-in offers pages.
bool grants(const std::string& permission, const std::string& wanted) {
    if (permission == wanted) return true;
    constexpr std::string_view all = "default";
    if (!permission.ends_with(all)) return false;
    std::string plugin = permission.substr(0, permission.size() - all.size());  // "notification:"
    // "notification:default" grants "notification:allow-show", while a bare "default" leaves no
    // plug-in name and grants nothing. "core:default" does not reach "core:window:allow-close", as
    // "window:" stands in between; that takes "core:window:default".
    return !plugin.empty() && wanted.starts_with(plugin + "allow-");
}

bool covers(const std::vector<std::string>& globs, const std::string& label) {
    return std::any_of(globs.begin(), globs.end(), [&](auto& g) { return label_matches(g, label); });
}

}  // namespace

bool AccessControl::allows(const Caller& caller, std::string_view command) const {
    if (!caller.main_frame) return false;
    const std::string wanted = permission_for(command);
    if (wanted.empty()) return false;
    std::string denied = wanted;
    // "core:window:allow-close" becomes "core:window:deny-close". A wanted name that is not empty
    // contains "allow-", so rfind finds it.
    denied.replace(denied.rfind("allow-"), 6, "deny-");

    // An origin that does not parse matches neither branch below, so no capability applies to it.
    auto origin = Url::parse(caller.origin);
    bool allowed = false;
    for (const Entry& e : entries_) {
        if (!covers(e.capability.webviews, caller.label)) continue;
        bool from_here = false;
        if (origin && origin->scheme() == kLocalScheme)
            from_here = e.capability.local;
        else if (origin)
            from_here = std::any_of(e.remote.begin(), e.remote.end(), [&](auto& p) { return p.matches(*origin); });
        if (!from_here) continue;
        for (const auto& p : e.capability.permissions) {
            // The loop does not stop at the first grant, because a later entry may still deny.
            // Only entries that cover this label and origin count, so a denial meant for other
            // pages has no effect here.
            if (p == denied) return false;
            allowed = allowed || grants(p, wanted);
        }
    }
    return allowed;
}

}  // namespace vyre::shell
