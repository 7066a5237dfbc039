// downloads: an extension's downloads, through the download engine the
// site's pages use (its folder, its names, its toasts), told back as the
// engine ends them.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <system_error>

#include "app/extensions/api_groups.h"
#include "base/log.h"
#include "base/url.h"
#include "util/window_downloads.h"

namespace vyre::extensions {

using nlohmann::json;

namespace {

// Managed state: every extension's downloads of this run, by id.
struct Downloads {
    // `fields` is the item exactly as the extension's scripts receive it; `extension` stands apart
    // from it so that downloads.search can keep one extension's items from another's.
    struct Item {
        std::string extension;
        json fields;
    };
    // Ordered by id, so a walk goes from the oldest download to the newest. A finished item stays
    // and can still be searched for.
    std::map<int, Item> items;
    // One counter for all extensions, raised before use: the first download gets 1, and one
    // extension may see gaps where another's downloads took ids.
    int last_id = 0;
};

std::string iso_time_now() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    // Only the part below the second: 1700000000123 ms since the epoch leaves 123, written as
    // ".123Z".
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    // `tm_year` counts from 1900 and `tm_mon` from 0, so 124 and 0 come out as 2024-01.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
    return text;
}

void tell_pages(ExtensionHost& host, const std::string& extension, json event) {
    event["type"] = "download";
    broadcast_event(host, extension, event, false);
}

// The item's fields a query names match it; an unknown field matches nothing.
bool matches(const json& item, const json& query) {
    if (!query.is_object()) return true;
    for (const auto& [key, wanted] : query.items()) {
        // These shape the answer instead of describing an item. No item has such fields, so
        // comparing them would make every query that names one match nothing.
        if (key == "limit" || key == "orderBy") continue;
        auto found = item.find(key);
        if (found == item.end() || *found != wanted) return false;
    }
    return true;
}

// The field `key` changed to `now`, for onChanged's delta.
void note_change(json& fields, json& delta, const char* key, json now) {
    json before = fields.value(key, json());
    // An unchanged value stays out of the delta. For an empty file "bytesReceived" is 0 before and
    // after and is left out, while "totalBytes" goes from -1 to 0 and is told.
    if (before == now) return;
    // A field the item did not have yet reads as null and gets no "previous": "error" gives
    // {"current": "NETWORK_FAILED"}, while "state" gives both "in_progress" and its new value.
    delta[key] = before.is_null() ? json{{"current", now}} : json{{"previous", before}, {"current", now}};
    fields[key] = std::move(now);
}

// Called by the engine when a download finishes or fails, maybe long after downloads_api returned.
// It updates the stored item and collects the same changes in one delta, so a later search agrees
// with what the pages were told.
void ended(ExtensionHost& host, const std::weak_ptr<Downloads>& weak, int id, Result<std::filesystem::path> saved) {
    auto state = weak.lock();
    if (!state) return;
    auto item = state->items.find(id);
    if (item == state->items.end()) return;
    json& fields = item->second.fields;
    json delta = {{"id", id}};
    if (saved) {
        std::error_code error;
        // The `error_code` form does not throw. If the size can't be read, the three size fields
        // keep their old values and the download still ends as complete.
        auto size = std::filesystem::file_size(*saved, error);
        note_change(fields, delta, "filename", saved->string());
        note_change(fields, delta, "exists", true);
        if (!error) {
            note_change(fields, delta, "bytesReceived", size);
            note_change(fields, delta, "totalBytes", size);
            note_change(fields, delta, "fileSize", size);
        }
    } else {
        log("An extension's download of " + fields.value("url", std::string()) + " failed: " + saved.error());
        note_change(fields, delta, "error", "NETWORK_FAILED");
    }
    note_change(fields, delta, "endTime", iso_time_now());
    note_change(fields, delta, "state", saved ? "complete" : "interrupted");
    tell_pages(host, item->second.extension, {{"what", "changed"}, {"delta", std::move(delta)}});
}

}  // namespace

bool downloads_api(ApiCall& call) {
    // False means the call belongs to another group. Past this line every path answers the call
    // and returns true, refusals included.
    if (!call.api.starts_with("downloads.")) return false;
    ExtensionHost& host = call.host;
    auto state = host.app().ensure_state<Downloads>();
    const std::string extension = call.sender.id;
    if (call.api == "downloads.download") {
        const json options = call.args.value("options", json::object());
        auto text = [&options](const char* key) { return text_member(options, key); };
        auto url = Url::parse(text("url"));
        // Refused before an id is taken or an item stored, so a bad URL leaves no trace in the
        // state.
        if (!url || !url->is_http()) return call.fail("Invalid URL: " + text("url")), true;
        int id = ++state->last_id;
        // -1 marks a size not known yet; `ended` replaces it, and the empty filename, once the
        // file is saved.
        json fields = {{"id", id},
                       {"url", url->text()},
                       {"finalUrl", url->text()},
                       {"filename", ""},
                       {"state", "in_progress"},
                       {"paused", false},
                       {"canResume", false},
                       {"danger", "safe"},
                       {"mime", ""},
                       {"startTime", iso_time_now()},
                       {"bytesReceived", 0},
                       {"totalBytes", -1},
                       {"fileSize", -1},
                       {"exists", false},
                       {"incognito", host.incognito()},
                       {"byExtensionId", extension},
                       {"byExtensionName", call.extension.manifest.name}};
        // Stored before the engine starts, because `ended` looks the item up by id and gives up
        // without a word if it is not there.
        state->items[id] = {extension, fields};
        // The id and the "created" event go out before the download starts, so no "changed" event
        // can precede them.
        call.ok(id);
        tell_pages(host, extension, {{"what", "created"}, {"item", fields}});
        // The engine's own rules name the file and keep what is there: a
        // name asked for is where it starts.
        download::DownloadFileParams params{url->text(), text("filename"), std::nullopt, std::nullopt, std::nullopt};
        // The callback holds the state weakly: a download under way does not keep it alive, and
        // `ended` does nothing once it has gone.
        download::start_extension_download(host.app(), std::move(params),
                                           [&host, weak = std::weak_ptr<Downloads>(state), id](auto saved) {
                                               ended(host, weak, id, std::move(saved));
                                           });
        return true;
    }
    if (call.api == "downloads.search") {
        json query = call.args.value("query", json::object());
        json out = json::array();
        for (const auto& [id, item] : state->items)
            if (item.extension == extension && matches(item.fields, query)) out.push_back(item.fields);
        // Only a positive whole number cuts the list; 0, a negative number or a string leaves it
        // whole. With five matches and a limit of 2, everything from index 2 on is erased and the
        // two lowest ids remain.
        if (auto limit = query.is_object() ? query.find("limit") : query.end();
            limit != query.end() && limit->is_number_unsigned() && limit->get<unsigned>() > 0 &&
            out.size() > limit->get<unsigned>())
            out.erase(out.begin() + limit->get<unsigned>(), out.end());
        call.ok(std::move(out));
        return true;
    }
    call.fail("The extension API has no " + call.api);
    return true;
}

}  // namespace vyre::extensions
