/*
 * Turns the content scripts of a manifest into the user scripts and styles the web view is given.
 * content_parts drives it: for each entry it translates the match patterns, reads the files from
 * the extension's folder and puts the API prelude ahead of them. Entries that also want blank
 * frames get a second set of scripts, wrapped so that they check the frame's creator themselves.
 * The first file that cannot be read ends the whole run with an error, and the parts gathered so
 * far are dropped.
 */
#include "app/extensions/content_scripts.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/extensions/extension_scripts.h"
#include "base/served_files.h"
#include "shell/capability.h"
#include "shell/files.h"
#include "shell/page_channel.h"

namespace vyre::extensions {

std::string extension_world(const std::string& host) { return shell::channel::kExtensionWorldPrefix + host; }

std::vector<std::string> all_addresses() {
    return {"http://*/*", "https://*/*", "file:///*", std::string(shell::kLocalScheme) + "://*/*"};
}

std::string blank_frame_source(const shell::UserScript& script, const std::string& name) {
    using nlohmann::json;
    // JSON text serves as a JavaScript literal here. The replace handler swaps invalid UTF-8 for a
    // replacement character, where the default would throw.
    auto literal = [](const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); };
    // The embedded text is called as a function with three arguments: the allow list, the block
    // list and the source. The line break before sourceURL keeps it out of a line comment that may
    // end the source.
    return std::string(embedded::blank_frames()) + "(" + literal(script.allow) + ", " + literal(script.block) + ", " +
           literal(script.source + "\n//# sourceURL=" + name) + ");";
}

std::vector<std::string> engine_patterns(const std::vector<std::string>& matches) {
    std::vector<std::string> out;
    for (const auto& m : matches) {
        // One such entry replaces the whole list, including the patterns already gathered.
        if (m == "<all_urls>") return all_addresses();
        if (m.starts_with("*://")) {
            out.push_back("http" + m.substr(1));
            out.push_back("https" + m.substr(1));
        } else {
            out.push_back(m);
        }
    }
    return out;
}

Result<std::string> read_extension_file(const std::filesystem::path& folder, const std::string& name) {
    auto file = resolve_served_file(folder, name);
    if (!file) return fail(name + " cannot be used: " + file.error());
    auto text = shell::read_text_file(*file);
    // Two things can be missing, the outer result and the text inside it; both give the same
    // error.
    if (!text || !*text) return fail(name + " cannot be read");
    return std::move(**text);
}

Result<ContentParts> content_parts(const std::filesystem::path& folder, const std::vector<ContentScript>& scripts,
                                   const std::string& world, const std::string& prelude) {
    ContentParts parts;
    auto read = [&](const std::string& name) -> Result<std::string> {
        auto text = read_extension_file(folder, name);
        if (!text) return fail("the content script " + text.error());
        return text;
    };
    for (const ContentScript& cs : scripts) {
        // Nothing matches an empty list, and nothing is left once every
        // address is excluded; WebKit would read either list as every address.
        if (cs.matches.empty() || std::ranges::find(cs.exclude_matches, "<all_urls>") != cs.exclude_matches.end())
            continue;
        shell::UserScript base;
        base.frames = cs.all_frames ? shell::Frames::All : shell::Frames::MainOnly;
        base.world = world;
        base.allow = engine_patterns(cs.matches);
        base.block = engine_patterns(cs.exclude_matches);
        // Any run_at other than document_start runs at the document's end.
        base.at_end = cs.run_at != RunAt::document_start;
        for (const auto& name : cs.css) {
            auto text = read(name);
            if (!text) return fail(text.error());
            parts.styles.push_back({std::move(*text), base.frames, world, base.allow, base.block});
        }
        // An entry with styles alone stops here, so the prelude is not injected with nothing to
        // use it.
        if (cs.js.empty()) continue;
        // The prelude stands first because the scripts are added in this order and the extension's
        // files expect the API to exist.
        std::vector<std::pair<std::string, std::string>> sources{{"extension-api.js", prelude}};
        for (const auto& name : cs.js) {
            auto text = read(name);
            if (!text) return fail(text.error());
            sources.emplace_back(name, std::move(*text));
        }
        for (const auto& [name, text] : sources) {
            shell::UserScript script = base;
            script.source = text;
            parts.scripts.push_back(std::move(script));
        }
        // The engine's lists match a frame's own address, which a blank
        // frame lacks: these run everywhere and look at the creator.
        if (!cs.match_about_blank) continue;
        for (const auto& [name, text] : sources) {
            // The copy keeps base.frames, so without all_frames the wrapped script is still
            // limited to the main frame.
            shell::UserScript script = base;
            script.source = text;
            script.source = blank_frame_source(script, name);  // with the lists, before they go
            script.allow.clear();
            script.block.clear();
            parts.scripts.push_back(std::move(script));
        }
    }
    return parts;
}

}  // namespace vyre::extensions
