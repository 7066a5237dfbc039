/*
 * Reads typed arguments out of a command's JSON object, giving either the value or an error that
 * names the key, the command and the reason. The getters share one lookup that treats null as
 * absent, and check the JSON type before converting, because the library's own conversion throws
 * on some mismatches and silently converts others. Required getters fail on an absent key, while
 * optional ones succeed with an empty value.
 */
#include "shell/ipc_args.h"

#include <limits>

namespace vyre::shell {

Error invalid_arg(const Invocation& call, const std::string& key, const std::string& why) {
    return fail("invalid args `" + key + "` for command `" + call.command + "`: " + why);
}

namespace {

using nlohmann::json;

// Names a value for an error text: true gives "boolean `true`". Invalid UTF-8 is replaced because
// dump would otherwise throw, and the text is cut at 40 bytes so a huge argument can't flood the
// message. A dumped string brings its own quotes, hence no backticks.
std::string describe(const json& v) {
    std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "boolean `" + text + "`";
        case json::value_t::string: return "string " + text;
        case json::value_t::number_float: return "floating point `" + text + "`";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "integer `" + text + "`";
        case json::value_t::array: return "sequence";
        case json::value_t::object: return "map";
        default: return "value";
    }
}

// The value under `key`; nullptr when absent or null.
const json* find(const Invocation& call, const std::string& key) {
    // The result points into `call.args`, so it is good only while the call lives unchanged.
    auto it = call.args.find(key);
    if (it == call.args.end() || it->is_null()) return nullptr;
    return &*it;
}

Error missing(const Invocation& call, const std::string& key) {
    return invalid_arg(call, key, "command " + call.command + " missing required key " + key);
}

Error wrong(const Invocation& call, const std::string& key, const json& v, const std::string& expected) {
    return invalid_arg(call, key, "invalid type: " + describe(v) + ", expected " + expected);
}

}  // namespace

Result<bool> bool_arg(const Invocation& call, const std::string& key) {
    const json* v = find(call, key);
    if (!v) return missing(call, key);
    if (!v->is_boolean()) return wrong(call, key, *v, "a boolean");
    return v->get<bool>();
}

// Integers pass too, so 3 gives 3.0; those beyond 2^53 may be rounded.
Result<double> number_arg(const Invocation& call, const std::string& key) {
    const json* v = find(call, key);
    if (!v) return missing(call, key);
    if (!v->is_number()) return wrong(call, key, *v, "f64");
    return v->get<double>();
}

Result<std::string> text_arg(const Invocation& call, const std::string& key) {
    const json* v = find(call, key);
    if (!v) return missing(call, key);
    if (!v->is_string()) return wrong(call, key, *v, "a string");
    return v->get<std::string>();
}

// Absence is a success here, but a value of the wrong type is still an error.
Result<std::optional<std::string>> optional_text_arg(const Invocation& call, const std::string& key) {
    const json* v = find(call, key);
    if (!v) return std::optional<std::string>{};
    if (!v->is_string()) return wrong(call, key, *v, "a string");
    return std::optional<std::string>{v->get<std::string>()};
}

Result<std::optional<std::int64_t>> optional_int_arg(const Invocation& call, const std::string& key) {
    // Looked up first, since int_arg would report an absent key as an error.
    const json* v = find(call, key);
    if (!v) return std::optional<std::int64_t>{};
    auto r = int_arg(call, key, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    if (!r) return fail(r.error());
    return std::optional<std::int64_t>{*r};
}

Result<std::int64_t> int_arg(const Invocation& call, const std::string& key, std::int64_t min, std::int64_t max) {
    const json* v = find(call, key);
    if (!v) return missing(call, key);
    std::string range = "an integer from " + std::to_string(min) + " to " + std::to_string(max);
    // The parser stores non-negative integers as unsigned, up to 2^64-1. The upper bound is
    // compared before the cast, since 2^63 would turn negative in an int64. With a `max` of 100,
    // 250 is refused here.
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(max)) return invalid_arg(call, key, "invalid value: " + describe(*v) + ", expected " + range);
        return static_cast<std::int64_t>(u);
    }
    // Floating point is refused even when whole, so 3.0 is a type error.
    if (!v->is_number_integer()) return wrong(call, key, *v, range);
    auto i = v->get<std::int64_t>();
    if (i < min || i > max) return invalid_arg(call, key, "invalid value: " + describe(*v) + ", expected " + range);
    return i;
}

// Returns a copy, which the caller may keep after the call is gone.
Result<nlohmann::json> object_arg(const Invocation& call, const std::string& key) {
    const json* v = find(call, key);
    if (!v) return missing(call, key);
    if (!v->is_object()) return wrong(call, key, *v, "a map");
    return *v;
}

}  // namespace vyre::shell
