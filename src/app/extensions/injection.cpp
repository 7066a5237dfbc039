/*
 * Turns the JSON arguments of an injecting call into one Injection, or into an error at the first
 * argument that does not fit. read_injection() splits the call's name, sets the style and remove
 * flags from its second half, and hands the half-filled Injection to read_details() for tabs or to
 * read_target() for scripting. Both readers branch on the style flag, so it has to be set before
 * they run. File paths are only collected here, not opened.
 */
#include "app/extensions/injection.h"

namespace vyre::extensions {

using nlohmann::json;

namespace {

// A key whose value is null counts as not given. contains() has to come first, as operator[] on a
// const object must not be asked for a missing key.
bool has(const json& object, const char* name) { return object.contains(name) && !object[name].is_null(); }

// One entry that is no string fails the whole list, so the caller gets either all the paths in
// their given order or an error.
Result<std::vector<std::string>> file_list(const json& files) {
    if (!files.is_array() || files.empty()) return fail("'files' must name at least one file");
    std::vector<std::string> out;
    for (const json& f : files) {
        if (!f.is_string()) return fail("'files' must be a list of paths");
        out.push_back(f.get<std::string>());
    }
    return out;
}

// tabs' form: (tabId?, {code | file, allFrames, frameId, cssOrigin, ...}).
Result<Injection> read_details(Injection in, const json& args) {
    if (has(args, "tabId")) {
        if (!args["tabId"].is_number_integer()) return fail("The tab id must be an integer");
        in.tab_id = args["tabId"].get<int>();
    }
    const json details = args.value("details", json());
    if (!details.is_object()) return fail("The details of the call are missing");
    const bool code = has(details, "code"), file = has(details, "file");
    if (code && file) return fail("Code and file should not be specified at the same time in the second argument.");
    if (!code && !file) return fail("No source code or file specified.");
    if (code && !details["code"].is_string()) return fail("'code' must be a text");
    if (file && !details["file"].is_string()) return fail("'file' must be a path");
    if (code) in.code = details["code"].get<std::string>();
    else in.files = {details["file"].get<std::string>()};
    in.all_frames = details.value("allFrames", false) == true;
    // Frame 0 is the only one that can be named: {frameId: 0} passes and changes nothing in the
    // Injection, while {frameId: 4} fails with "No frame with id 4."
    if (has(details, "frameId") && details["frameId"] != 0)
        return fail("No frame with id " + details["frameId"].dump() + ".");
    if (in.style) {
        const json origin = details.value("cssOrigin", json("author"));
        if (origin != "author" && origin != "user") return fail("Invalid cssOrigin: " + origin.dump());
        in.user_origin = origin == "user";
    }
    return in;
}

// scripting's form: {target: {tabId, frameIds, allFrames}, files | func + args | css, world, origin}.
Result<Injection> read_target(Injection in, const json& args) {
    in.targeted = true;
    const json injection = args.value("injection", json());
    if (!injection.is_object()) return fail("The injection of the call is missing");
    const json target = injection.value("target", json());
    if (!target.is_object() || !target.contains("tabId") || !target["tabId"].is_number_integer())
        return fail("The target must name a tab by its tabId");
    in.tab_id = target["tabId"].get<int>();
    in.all_frames = target.value("allFrames", false) == true;
    if (has(target, "frameIds")) {
        if (in.all_frames) return fail("Cannot specify both 'allFrames' and 'frameIds'.");
        if (!target["frameIds"].is_array()) return fail("'frameIds' must be a list");
        // [0] passes, while [0, 3] for tab 7 fails with "No frame with id 3 in tab 7." The message
        // may read tab_id because it was set above.
        for (const json& id : target["frameIds"])
            if (id != 0) return fail("No frame with id " + id.dump() + " in tab " + std::to_string(*in.tab_id) + ".");
    }
    const bool files = has(injection, "files");
    if (in.style) {
        const bool css = has(injection, "css");
        // Equal flags mean that both were given or neither, so one test refuses either case.
        if (css == files) return fail("Exactly one of 'css' and 'files' must be specified.");
        if (css && !injection["css"].is_string()) return fail("'css' must be a text");
        if (css) in.code = injection["css"].get<std::string>();
        const json origin = injection.value("origin", json("AUTHOR"));
        // Scripting spells the origins in capitals, where tabs has "author" and "user". The
        // comparison is exact.
        if (origin != "AUTHOR" && origin != "USER") return fail("Invalid origin: " + origin.dump());
        in.user_origin = origin == "USER";
    } else {
        const bool func = has(injection, "func");
        if (func == files) return fail("Exactly one of 'func' and 'files' must be specified.");
        if (func && !injection["func"].is_string()) return fail("'func' must be a function");
        if (func) in.func = injection["func"].get<std::string>();
        if (has(injection, "args")) {
            if (!func) return fail("'args' may only be specified with 'func'.");
            if (!injection["args"].is_array()) return fail("'args' must be a list");
            in.args = injection["args"];
        }
        const json world = injection.value("world", json("ISOLATED"));
        if (world != "ISOLATED" && world != "MAIN") return fail("Invalid world: " + world.dump());
        in.main_world = world == "MAIN";
    }
    if (files) {
        auto list = file_list(injection["files"]);
        if (!list) return fail(list.error());
        in.files = std::move(*list);
    }
    return in;
}

}  // namespace

Result<Injection> read_injection(std::string_view api, const json& args) {
    Injection in;
    const auto dot = api.find('.');
    // Without a dot, find() gives npos, and npos + 1 wraps to 0, so both halves become the whole
    // name. A bare "insertCSS" then passes the check of the name but matches neither group and
    // fails at the end.
    const std::string_view group = api.substr(0, dot), name = api.substr(dot + 1);
    in.style = name == "insertCSS" || name == "removeCSS";
    in.remove = name == "removeCSS";
    if (!in.style && name != "executeScript") return fail("Not a call that injects: " + std::string(api));
    if (group == "scripting") return read_target(std::move(in), args);
    if (group == "tabs") return read_details(std::move(in), args);
    return fail("Not a call that injects: " + std::string(api));
}

}  // namespace vyre::extensions
