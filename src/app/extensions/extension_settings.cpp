/*
 * Keeps an extension's settings on disk and decides what each reply of its settings page leads to.
 * choose_start_state picks the first state from the shipped id and the kept lists;
 * classify_settings_reply then moves a shipped snapshot from applying to done or watching, and
 * while watching asks for a snapshot when a new id appears. keep_settings_snapshot stores that
 * snapshot and remembers its id, which stops further requests for the same one. SettingsFiles does
 * the reading and writing for them.
 */
#include "app/extensions/extension_settings.h"

#include <algorithm>

#include "base/log.h"
#include "shell/files.h"
#include "shell/json_reader.h"

namespace vyre::extensions {
namespace fs = std::filesystem;

namespace {

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (i < text.size()) {
        while (i < text.size() && space(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !space(text[i])) ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

}  // namespace

std::string settings_script_body(std::string_view script) {
    std::size_t last = script.rfind(';');
    // Splits at the last semicolon: kRestartScript becomes its call followed by a return of 0,
    // while kPollScript has no semicolon and is returned whole. What follows the last semicolon
    // must therefore be an expression, and no string in it may contain a semicolon.
    if (last == std::string_view::npos) return "return (" + std::string(script) + ");";
    return std::string(script.substr(0, last + 1)) + " return (" + std::string(script.substr(last + 1)) + ");";
}

std::string settings_page_reference(bool apply) { return apply ? std::string(kSettingsPage) + "#apply" : kSettingsPage; }

Result<void> write_settings_file(const fs::path& path, std::string_view bytes) {
    // The folder comes first, as the file cannot be written without it; a failure there is
    // returned as it is.
    if (auto made = shell::ensure_private_dir(path.parent_path()); !made) return made;
    return shell::write_file_atomic(path, bytes, 0600);
}

std::optional<fs::path> SettingsFiles::file_path(std::string_view id, std::string_view suffix) const {
    if (!folder_) return std::nullopt;
    return *folder_ / (std::string(id) + "." + std::string(suffix));
}

std::vector<std::string> SettingsFiles::read_list(std::string_view id, std::string_view list) const {
    std::vector<std::string> lines;
    auto path = file_path(id, list);
    if (!path) return lines;
    auto text = shell::read_text_file(*path);
    if (!text || !*text) return lines;
    std::string_view rest = **text;
    // Lines end at "\n", "\r\n" or a lone "\r".
    while (!rest.empty()) {
        std::size_t end = rest.find_first_of("\r\n");
        lines.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        // For "a\r\nb" the break is found at 1 and three characters go, leaving "b". Taking only
        // the "\r" would produce an empty line between them. A break at the very end adds no empty
        // line.
        rest.remove_prefix(end + (rest.substr(end, 2) == "\r\n" ? 2 : 1));
    }
    return lines;
}

bool SettingsFiles::note(std::string_view id, std::string_view list, std::string_view value, std::size_t limit) const {
    auto path = file_path(id, list);
    if (!path) return false;
    auto fail_with = [&](std::string_view why) {
        log("Could not note the settings of the extension " + std::string(id) + ": " + std::string(why));
        return false;
    };
    // Refused because the list holds one identifier a line, so a value with a break would read
    // back as two.
    if (has_line_break(value)) return fail_with("its settings identifier holds a line break");
    std::vector<std::string> lines = read_list(id, list);
    // Nothing to add counts as success. A value already listed keeps its place, so noting it again
    // does not save it from being dropped as the oldest.
    if (value.empty() || std::find(lines.begin(), lines.end(), value) != lines.end()) return true;
    lines.emplace_back(value);
    // Drops from the front, where the oldest are: with a limit of 64, a 65th line pushes out the
    // first.
    if (limit > 0 && lines.size() > limit) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(limit));
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    if (auto written = write_settings_file(*path, text); !written) return fail_with(written.error());
    return true;
}

bool SettingsFiles::keep_snapshot(std::string_view id, std::string_view snapshot) const {
    auto path = file_path(id, "json");
    if (!path) return false;
    if (auto written = write_settings_file(*path, snapshot); !written) {
        log("Could not keep the settings of the extension " + std::string(id) + ": " + written.error());
        return false;
    }
    return true;
}

std::optional<std::string> read_shipped_settings_id(const fs::path& extension_folder) {
    auto text = shell::read_text_file(extension_folder / kShippedSettings);
    if (!text || !*text) return std::nullopt;
    auto doc = json::parse(**text);
    if (!doc || !doc->value.is_object()) return std::nullopt;
    auto id = doc->value.find("id");
    if (id == doc->value.end() || !id->is_string()) return std::nullopt;
    std::string value = id->get<std::string>();
    // The same rule as in `note`, applied early: an id that could not be listed is treated as no
    // shipped id.
    if (value.empty() || has_line_break(value)) return std::nullopt;
    return value;
}

std::optional<ExchangeState> choose_start_state(std::string_view id, const std::optional<std::string>& shipped_id,
                                                bool incognito, const SettingsFiles& files) {
    // With nothing shipped there is nothing to apply, and an incognito exchange keeps no snapshots
    // either, so it takes no part.
    if (!shipped_id) return incognito ? std::nullopt : std::optional(ExchangeState::watching);
    // The lists are not consulted: incognito applies the shipped snapshot at each start, and its
    // success is not noted.
    if (incognito) return ExchangeState::applying;
    auto listed = [&](const char* list) {
        auto lines = files.read_list(id, list);
        return std::find(lines.begin(), lines.end(), *shipped_id) != lines.end();
    };
    if (listed(kAppliedList)) return ExchangeState::watching;
    // The id was seen in an earlier snapshot, so applying the shipped one could overwrite newer
    // settings. The note moves it to the applied list, which, unlike this one, has no limit.
    if (listed(kIdsList)) {
        files.note(id, kAppliedList, *shipped_id);
        return ExchangeState::watching;
    }
    return ExchangeState::applying;
}

ReplyAction classify_settings_reply(SettingsExchange* exchange, std::string_view reply, const SettingsFiles& files) {
    if (!exchange) return ReplyAction::no_exchange;
    std::vector<std::string> words = split_words(reply);
    // "ready 3 abc" gives the state "ready" and the id "abc"; the version is not used here. The
    // empty reply of a page without vyreSettings has no words and changes nothing.
    if (words.size() < 2) return ReplyAction::nothing;
    const std::string& state = words[0];
    const std::string reported = words.size() > 2 ? words[2] : "";
    switch (exchange->state) {
        case ExchangeState::applying:
            if (state == "written") {
                if (!exchange->incognito) {
                    files.note(exchange->name, kIdsList, reported, kIdsLimit);
                    files.note(exchange->name, kAppliedList, reported);
                }
                // Moving to done makes a repeated "written" reply harmless: the restart is asked
                // for once.
                exchange->state = ExchangeState::done;
                return ReplyAction::restart;
            }
            if (state == "failed") {
                // Incognito has no plain settings to watch, so its exchange ends in removal.
                // Otherwise the exchange goes on watching, and the applied list stays as it was.
                if (exchange->incognito) {
                    exchange->state = ExchangeState::done;
                    return ReplyAction::remove;
                }
                exchange->state = ExchangeState::watching;
                return ReplyAction::reload_plainly;
            }
            return ReplyAction::nothing;
        case ExchangeState::done: return ReplyAction::nothing;
        case ExchangeState::watching:
            // `last_id` starts empty, so the first id reported asks for a snapshot; after that
            // only a different id does.
            if (state == "ready" && !exchange->incognito && !reported.empty() && reported != exchange->last_id)
                return ReplyAction::take_snapshot;
            return ReplyAction::nothing;
    }
    return ReplyAction::nothing;
}

void keep_settings_snapshot(SettingsExchange& exchange, std::string_view snapshot, const SettingsFiles& files) {
    auto doc = json::parse(snapshot);
    if (!doc || !doc->value.is_object()) return;
    auto id = doc->value.find("id");
    if (id == doc->value.end() || !id->is_string()) return;
    std::string value = id->get<std::string>();
    if (has_line_break(value)) {
        log("Could not keep the settings of the extension " + exchange.name + ": its settings identifier holds a line break");
        return;
    }
    if (!files.file_path(exchange.name, "json")) return;
    // The file comes before the list and `last_id`. When it cannot be written, `last_id` stays
    // unchanged, so the next "ready" reply with this id asks for the snapshot again.
    if (!files.keep_snapshot(exchange.name, snapshot)) return;
    files.note(exchange.name, kIdsList, value, kIdsLimit);
    exchange.last_id = value;
}

}  // namespace vyre::extensions
