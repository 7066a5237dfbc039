/*
 * Reads extension folders at two depths. discover_extensions is the lenient way: it lists the
 * folders and has read_extension_manifest fill a small record, falling back to the folder's name
 * or to no page where a key is unusable. load_extension_manifest is the strict way: it checks the
 * manifest version, localises the JSON in place, then copies the keys out and stops at the first
 * one it cannot accept, with a text that names it. That order matters, because the later steps
 * rely on localised texts and on the version. Both ways look keys up through the same helpers and
 * strip leading slashes from page paths.
 */
#include "app/extensions/extension_manifest.h"

#include <algorithm>
#include <cstdio>

#include "app/extensions/extension_locales.h"
#include "base/text.h"
#include "shell/files.h"
#include "shell/json_reader.h"
#include "util/download_headers.h"

namespace vyre::extensions {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A failed read, an absent file and bad JSON all come out as none; load_extension_manifest does
// these steps itself because it reports them apart. The value may be something other than an
// object, which `member` copes with.
std::optional<json> read_json_file(const fs::path& file) {
    auto text = shell::read_text_file(file);
    if (!text || !*text) return std::nullopt;
    auto doc = vyre::json::parse(**text);  // refuses invalid UTF-8
    if (!doc) return std::nullopt;
    return std::move(doc->value);
}

// Null stands for a missing key and for a parent that is no object, so callers need not check the
// parent first. A key whose value is JSON null still gives a pointer. The pointer is into `object`
// and lasts as long as that value stays in place.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::string without_leading_slashes(const std::string& path) {
    // For "" and "///" the search gives npos; the min turns that into the size, so substr returns
    // "" instead of throwing. "//a/b" gives position 2 and so "a/b".
    return path.substr(std::min(path.find_first_not_of('/'), path.size()));
}

// The display name as discovery gives it: in the user's language when one
// is given, else the default locale's.
std::string record_name(const json& manifest, const fs::path& folder, const std::string& id,
                        std::optional<std::string_view> ui_language) {
    const json* name = member(manifest, "name");
    if (!name || !name->is_string()) return id;
    const std::string& text = name->get_ref<const std::string&>();
    constexpr std::string_view open = "__MSG_";
    std::string_view rest = std::string_view(text);
    if (text.empty()) return id;
    // The name is looked up when the whole text is one marker; with other text around the marker
    // it is returned as it stands.
    if (!rest.starts_with(open) || !rest.substr(open.size()).ends_with("__") || rest.size() < open.size() + 2)
        return text;
    // "__MSG_appName__" has 15 characters; less 6 for the opening and 2 for the end, 7 remain:
    // "appName".
    std::string_view key = rest.substr(open.size(), rest.size() - open.size() - 2);
    const json* locale = member(manifest, "default_locale");
    if (ui_language) {
        std::optional<std::string> fallback;
        if (locale && locale->is_string()) fallback = locale->get<std::string>();
        std::string found = get_message(load_locales(folder, fallback, *ui_language), id, key);
        // get_message gives the empty text for an unknown name and for an empty message, so both
        // end in the id.
        return found.empty() ? id : found;
    }
    // Without a language the default locale is the sole source, and its message is returned
    // without filling in placeholders.
    if (!locale || !locale->is_string()) return id;
    auto catalogue = read_locale_catalogue(folder, locale->get_ref<const std::string&>());
    if (!catalogue) return id;
    auto found = catalogue->find(ascii_lower(key));
    if (found == catalogue->end() || !found->second.message || found->second.message->empty()) return id;
    return *found->second.message;
}

// The value at "/a/b", found through objects only.
const json* at_path(const json& manifest, const char* outer, const char* inner) {
    const json* o = member(manifest, outer);
    // A null `inner` means that the outer key holds the value itself, as "options_page" does.
    return o && inner ? member(*o, inner) : o;
}

using Place = std::pair<const char*, const char*>;
// In both tables the earlier place is preferred.
constexpr Place kPopupPlaces[] = {{"action", "default_popup"}, {"browser_action", "default_popup"}};
constexpr Place kOptionsPlaces[] = {{"options_ui", "page"}, {"options_page", nullptr}};

// The first string at these places, its leading "/" gone; none when there
// is none, or when the first is empty (later ones are not tried).
template <std::size_t N>
std::optional<std::optional<std::string>> page_at_places(const json& manifest, const Place (&places)[N]) {
    for (const auto& [outer, inner] : places) {
        const json* value = at_path(manifest, outer, inner);
        // A value of another type counts as missing, so the next place is still tried.
        if (!value || !value->is_string()) continue;
        std::string page = without_leading_slashes(value->get<std::string>());
        if (page.empty()) return std::optional<std::string>();
        return std::optional<std::string>(page);
    }
    return std::nullopt;
}

void set_pages(ExtensionRecord& record, const json& manifest) {
    for (const char* key : {"action", "browser_action", "page_action"})
        if (const json* action = member(manifest, key); action && action->is_object()) record.action = true;
    // The outer optional tells "a popup key was found" from "none was". A default_popup of "" is
    // found but names no page, so the record gets no page and the options page does not step in
    // for it.
    if (auto popup = page_at_places(manifest, kPopupPlaces)) {
        record.page = *popup;
        auto options = page_at_places(manifest, kOptionsPlaces);
        // With the popup "p.html" and the options page "o.html", page is "p.html" and options_too
        // is true.
        record.options_too = record.page && options && *options;
        return;
    }
    if (auto options = page_at_places(manifest, kOptionsPlaces)) {
        record.page = *options;
        // The item of an action without a popup is the action's.
        record.options_too = record.action && record.page;
    }
}

}  // namespace

std::vector<fs::path> list_extension_directories(const fs::path& directory) {
    std::vector<fs::path> folders;
    std::error_code ec;
    fs::directory_iterator it(directory, ec), end;
    if (ec) return folders;
    // Advancing with an error code avoids an exception; an error ends the walk and keeps the
    // folders found so far.
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        // A code of its own keeps a failed check on one entry from ending the walk; that entry is
        // just left out.
        std::error_code file_ec;
        if (fs::is_regular_file(it->path() / "manifest.json", file_ec)) folders.push_back(it->path());
    }
    // Path order compares component by component, byte-wise.
    std::stable_sort(folders.begin(), folders.end());
    return folders;
}

std::optional<ExtensionRecord> read_extension_manifest(const fs::path& folder, std::optional<std::string_view> ui_language) {
    fs::path name = folder.filename();
    if (name.empty()) name = folder.parent_path().filename();  // "a/ext/"
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    auto manifest = read_json_file(folder / "manifest.json");
    if (!manifest) return std::nullopt;
    // From here on a record is returned whatever the JSON holds: with a manifest such as "[]" the
    // lookups find nothing, the name is the id and there is no page.
    ExtensionRecord record;
    record.id = download::utf8_lossy(name.string());
    record.name = record_name(*manifest, folder, record.id, ui_language);
    set_pages(record, *manifest);
    return record;
}

std::vector<ExtensionRecord> discover_extensions(const fs::path& directory, std::optional<std::string_view> ui_language) {
    std::vector<ExtensionRecord> records;
    // The records keep the path order of the list; a folder whose manifest does not read is
    // dropped without a word.
    for (const fs::path& folder : list_extension_directories(directory))
        if (auto r = read_extension_manifest(folder, ui_language)) records.push_back(std::move(*r));
    return records;
}

std::string extension_url_host(std::string_view id) {
    auto label_byte = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; };
    // A DNS label has at most 63 bytes and neither starts nor ends with "-".
    bool plain = !id.empty() && id.size() <= 63 && id.front() != '-' && id.back() != '-' &&
                 std::all_of(id.begin(), id.end(), label_byte);
    if (plain) return std::string(id);
    std::string host = "x";
    char hex[3];
    // 28 bytes make 56 digits, 57 with the "x", which stays within a label's 63. The id "My" gives
    // "x4d79". The unsigned type matters: a negative char would be widened and print as "ff" in
    // the three-byte buffer.
    for (unsigned char c : id.substr(0, 28)) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        host += hex;
    }
    return host;
}

namespace {

// A missing key gives an empty list, not an error, so a caller that needs entries must test for
// empty itself. A key that is present with JSON null does fail. `what` is the key's path in the
// manifest and begins the error text.
Result<std::vector<std::string>> text_list(const json* value, const std::string& what) {
    std::vector<std::string> out;
    if (!value) return out;
    if (!value->is_array()) return fail(what + " must be a list of texts");
    for (const json& item : *value) {
        if (!item.is_string()) return fail(what + " must be a list of texts");
        out.push_back(item.get<std::string>());
    }
    return out;
}

Result<std::vector<std::string>> path_list(const json* value, const std::string& what) {
    auto list = text_list(value, what);
    if (!list) return list;
    for (std::string& path : *list) path = without_leading_slashes(path);
    return list;
}

// Parses one entry of content_scripts and returns at the first bad key. `what` is a prefix such as
// "content_scripts[0]", so an error reads "content_scripts[0].js must be a list of texts". Keys
// that are absent leave the defaults of ContentScript.
Result<ContentScript> read_content_script(const json& entry, const std::string& what) {
    if (!entry.is_object()) return fail(what + " must be an object");
    ContentScript script;
    auto matches = text_list(member(entry, "matches"), what + ".matches");
    if (!matches) return fail(matches.error());
    // Catches a missing "matches" as well, since text_list gives an empty list for it.
    if (matches->empty()) return fail(what + ".matches must list at least one pattern");
    script.matches = std::move(*matches);
    auto excluded = text_list(member(entry, "exclude_matches"), what + ".exclude_matches");
    if (!excluded) return fail(excluded.error());
    script.exclude_matches = std::move(*excluded);
    auto js = path_list(member(entry, "js"), what + ".js");
    if (!js) return fail(js.error());
    script.js = std::move(*js);
    auto css = path_list(member(entry, "css"), what + ".css");
    if (!css) return fail(css.error());
    script.css = std::move(*css);
    if (const json* run_at = member(entry, "run_at")) {
        const std::pair<const char*, RunAt> names[] = {
            {"document_start", RunAt::document_start}, {"document_end", RunAt::document_end}, {"document_idle", RunAt::document_idle}};
        auto known = std::find_if(std::begin(names), std::end(names),
                                  [&](const auto& n) { return run_at->is_string() && *run_at == n.first; });
        if (known == std::end(names)) return fail(what + ".run_at must be document_start, document_end or document_idle");
        script.run_at = known->second;
    }
    if (const json* all = member(entry, "all_frames")) {
        if (!all->is_boolean()) return fail(what + ".all_frames must be true or false");
        script.all_frames = all->get<bool>();
    }
    if (const json* blank = member(entry, "match_about_blank")) {
        if (!blank->is_boolean()) return fail(what + ".match_about_blank must be true or false");
        script.match_about_blank = blank->get<bool>();
    }
    return script;
}

// Picks one kind of background, in the order service worker, scripts, page; what comes after the
// chosen one is not looked at. With no "background" key, or an object that names none of them, the
// kind stays none and that is no error.
Result<Background> read_background(const json& manifest, int version) {
    Background b;
    const json* background = member(manifest, "background");
    if (!background) return b;
    if (!background->is_object()) return fail("background must be an object");
    // Another value of "type" is no error; it leaves the background a non-module one.
    if (const json* type = member(*background, "type")) b.module = type->is_string() && *type == "module";
    const json* worker = member(*background, "service_worker");
    // In version 2 a service_worker key is passed over and the scripts or page are used.
    if (version == 3 && worker) {
        // Tested without its slashes, so "/" counts as naming no script.
        if (!worker->is_string() || without_leading_slashes(worker->get<std::string>()).empty())
            return fail("background.service_worker must name a script");
        b.kind = Background::Kind::service_worker;
        b.scripts = {without_leading_slashes(worker->get<std::string>())};
        return b;
    }
    auto scripts = path_list(member(*background, "scripts"), "background.scripts");
    if (!scripts) return fail(scripts.error());
    // An empty or missing list falls through to the page.
    if (!scripts->empty()) {
        b.kind = Background::Kind::scripts;
        b.scripts = std::move(*scripts);
        return b;
    }
    if (const json* page = member(*background, "page")) {
        if (!page->is_string() || without_leading_slashes(page->get<std::string>()).empty())
            return fail("background.page must name a page");
        b.kind = Background::Kind::page;
        b.page = without_leading_slashes(page->get<std::string>());
    }
    return b;
}

// Version 2: one list of path patterns for every page. Version 3: groups of
// path patterns, each for the pages its match patterns name.
Result<std::vector<WebAccessible>> read_web_accessible(const json* value, int version) {
    std::vector<WebAccessible> groups;
    const std::string what = "web_accessible_resources";
    if (!value) return groups;
    if (version == 2) {
        auto paths = path_list(value, what);
        if (!paths) return fail(paths.error());
        // The last field is true here and false for the version 3 groups below: this group has no
        // match patterns because it is for every page. An empty list adds no group.
        if (!paths->empty()) groups.push_back({std::move(*paths), {}, true});
        return groups;
    }
    if (!value->is_array()) return fail(what + " must be a list of objects");
    for (std::size_t i = 0; i < value->size(); ++i) {
        const std::string item = what + "[" + std::to_string(i) + "]";
        if (!(*value)[i].is_object()) return fail(item + " must be an object");
        auto resources = path_list(member((*value)[i], "resources"), item + ".resources");
        if (!resources) return fail(resources.error());
        auto matches = text_list(member((*value)[i], "matches"), item + ".matches");
        if (!matches) return fail(matches.error());
        auto ids = text_list(member((*value)[i], "extension_ids"), item + ".extension_ids");
        if (!ids) return fail(ids.error());
        // extension_ids alone is enough to pass, which leaves a group whose list of matches is
        // empty.
        if (matches->empty() && ids->empty()) return fail(item + " must name the pages it is for in matches");
        // One bad pattern fails the whole manifest, not just its group.
        for (const std::string& m : *matches)
            if (!is_origin_match_pattern(m)) return fail(item + ".matches has a pattern that names no origins: " + m);
        // Only pages ask through matches; other extensions' own pages
        // are not told apart, so extension_ids grants nothing.
        groups.push_back({std::move(*resources), std::move(*matches), false});
    }
    return groups;
}

// Version 2 lists host patterns among the API permissions.
bool is_host_pattern(const std::string& p) { return p == "<all_urls>" || p.find("://") != std::string::npos; }

// Walks the whole value and rewrites string values at any depth; object keys stay as they are.
// Script paths and permissions are therefore localised as well as names and titles.
void localise(json& value, const Locales& locales, const std::string& id) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // `text` refers into `value`, which is fine because substitute_messages builds its result
        // before the assignment replaces the string.
        if (text.find("__MSG_") != std::string::npos) value = substitute_messages(text, locales, id);
    } else if (value.is_structured()) {
        for (auto& item : value) localise(item, locales, id);
    }
}

// Unlike page_at_places, an empty path counts as missing here, so the caller can go on to another
// key.
std::optional<std::string> page_at(const json& manifest, const char* outer, const char* inner) {
    const json* value = at_path(manifest, outer, inner);
    if (!value || !value->is_string()) return std::nullopt;
    std::string page = without_leading_slashes(value->get<std::string>());
    if (page.empty()) return std::nullopt;
    return page;
}

}  // namespace

Result<ExtensionManifest> load_extension_manifest(const fs::path& folder, std::string_view ui_language) {
    auto text = shell::read_text_file(folder / "manifest.json");
    // Two different failures: the outer test is for a read that went wrong, the next for a file
    // that is not there.
    if (!text) return fail("its manifest.json cannot be read: " + text.error());
    if (!*text) return fail("it has no manifest.json");
    auto doc = vyre::json::parse(**text);
    if (!doc) return fail("its manifest.json is not JSON: " + doc.error());
    // A reference into `doc`; the pointers that `member` returns below lead into it too.
    json& raw = doc->value;
    if (!raw.is_object()) return fail("its manifest.json holds no object");

    ExtensionManifest m;
    const json* version = member(raw, "manifest_version");
    // The type is tested first, so the text "3" and the number 3.0 are both refused.
    if (!version || !version->is_number_integer() || (*version != 2 && *version != 3))
        return fail("manifest_version must be 2 or 3");
    m.manifest_version = version->get<int>();

    // Read before localising, because load_locales needs it to find the catalogues.
    if (const json* locale = member(raw, "default_locale")) {
        if (!locale->is_string()) return fail("default_locale must be a text");
        // A locale that is not one folder name is ignored.
        const std::string& text = locale->get_ref<const std::string&>();
        // The length 2 is needed: without it the string would end at the NUL and hold just the
        // "/".
        if (!text.empty() && text != "." && text != ".." && text.find_first_of(std::string("/\0", 2)) == std::string::npos)
            m.default_locale = text;
    }

    std::string id = download::utf8_lossy(folder.filename().string());
    Locales locales = load_locales(folder, m.default_locale, ui_language);
    // Must come before the keys below are copied out, or they would keep their markers; m.raw gets
    // the localised texts for the same reason.
    localise(raw, locales, id);

    const json* name = member(raw, "name");
    // The name is already localised, so "__MSG_title__" with no such message is "" by now and
    // fails here, where read_extension_manifest would fall back to the id.
    if (!name || !name->is_string() || name->get_ref<const std::string&>().empty()) return fail("the manifest has no name");
    m.name = name->get<std::string>();
    const json* v = member(raw, "version");
    if (!v || !v->is_string() || v->get_ref<const std::string&>().empty()) return fail("the manifest has no version");
    m.version = v->get<std::string>();

    if (const json* scripts = member(raw, "content_scripts")) {
        if (!scripts->is_array()) return fail("content_scripts must be a list");
        for (std::size_t i = 0; i < scripts->size(); ++i) {
            auto script = read_content_script((*scripts)[i], "content_scripts[" + std::to_string(i) + "]");
            if (!script) return fail(script.error());
            m.content_scripts.push_back(std::move(*script));
        }
    }
    auto background = read_background(raw, m.manifest_version);
    if (!background) return fail(background.error());
    m.background = std::move(*background);

    auto permissions = text_list(member(raw, "permissions"), "permissions");
    if (!permissions) return fail(permissions.error());
    auto optional = text_list(member(raw, "optional_permissions"), "optional_permissions");
    if (!optional) return fail(optional.error());
    // The host lists are checked in version 2 as well, so a malformed one fails the manifest
    // though its entries are used in version 3 alone.
    auto hosts = text_list(member(raw, "host_permissions"), "host_permissions");
    if (!hosts) return fail(hosts.error());
    auto optional_hosts = text_list(member(raw, "optional_host_permissions"), "optional_host_permissions");
    if (!optional_hosts) return fail(optional_hosts.error());
    // In version 2, ["tabs", "<all_urls>"] puts "tabs" among the API permissions and "<all_urls>"
    // among the host patterns. In version 3 everything goes to the API permissions. The texts are
    // moved, so `from` is spent afterwards.
    auto split = [&](std::vector<std::string>& from, std::vector<std::string>& apis, std::vector<std::string>& patterns) {
        for (std::string& p : from) (m.manifest_version == 2 && is_host_pattern(p) ? patterns : apis).push_back(std::move(p));
    };
    split(*permissions, m.permissions, m.host_permissions);
    split(*optional, m.optional_permissions, m.optional_host_permissions);
    // These assignments replace nothing: in version 3 `split` leaves both pattern lists empty.
    if (m.manifest_version == 3) {
        m.host_permissions = std::move(*hosts);
        m.optional_host_permissions = std::move(*optional_hosts);
    }

    auto accessible = read_web_accessible(member(raw, "web_accessible_resources"), m.manifest_version);
    if (!accessible) return fail(accessible.error());
    m.web_accessible = std::move(*accessible);

    // A v2 extension with both keys has the browser action's.
    for (auto [key, kind] : m.manifest_version == 3
                                ? std::vector<std::pair<const char*, ActionKind>>{{"action", ActionKind::action}}
                                : std::vector<std::pair<const char*, ActionKind>>{{"browser_action", ActionKind::browser_action},
                                                                                 {"page_action", ActionKind::page_action}}) {
        const json* action = member(raw, key);
        // A key that holds no object is passed over, so a version 2 manifest can still get its
        // page_action.
        if (!action || !action->is_object()) continue;
        m.action = kind;
        if (const json* title = member(*action, "default_title"); title && title->is_string())
            m.action_title = title->get<std::string>();
        // The popup is taken from the chosen key alone; the break below keeps a second key from
        // overwriting the first.
        m.popup_page = page_at(raw, key, "default_popup");
        break;
    }
    m.options_page = page_at(raw, "options_ui", "page");
    if (!m.options_page) m.options_page = page_at(raw, "options_page", nullptr);
    // Last on purpose: the lookups above read `raw`, and the pointers into it are not to be used
    // after the move.
    m.raw = std::move(raw);
    return m;
}

// Optional permissions count too, so true means that the manifest may ask for the permission, not
// that it holds it. Names are compared exactly, and host patterns kept in their own lists are not
// searched.
bool asks_permission(const ExtensionManifest& m, std::initializer_list<std::string_view> names) {
    for (const auto* list : {&m.permissions, &m.optional_permissions})
        for (const std::string& p : *list)
            for (std::string_view name : names)
                if (p == name) return true;
    return false;
}

}  // namespace vyre::extensions
