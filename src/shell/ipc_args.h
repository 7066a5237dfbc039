// Strict reading of a command's named arguments: a missing value, a wrong
// type or an out-of-range number is an error naming the argument, and the
// command's body does not run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/ipc.h"

namespace vyre::shell {

Result<bool> bool_arg(const Invocation& call, const std::string& key);
Result<double> number_arg(const Invocation& call, const std::string& key);
Result<std::string> text_arg(const Invocation& call, const std::string& key);
Result<std::optional<std::string>> optional_text_arg(const Invocation& call, const std::string& key);
Result<std::optional<std::int64_t>> optional_int_arg(const Invocation& call, const std::string& key);
// A whole number from `min` to `max`.
Result<std::int64_t> int_arg(const Invocation& call, const std::string& key, std::int64_t min, std::int64_t max);
Result<nlohmann::json> object_arg(const Invocation& call, const std::string& key);
// The error for an argument that a command reads in its own way.
Error invalid_arg(const Invocation& call, const std::string& key, const std::string& why);

// A record argument read by the command's own `parse`; its errors name the
// argument like the others.
template <typename T>
Result<T> record_arg(const Invocation& call, const std::string& key, Result<T> (*parse)(const nlohmann::json&)) {
    auto it = call.args.find(key);
    if (it == call.args.end() || it->is_null())
        return invalid_arg(call, key, "command " + call.command + " missing required key " + key);
    auto value = parse(*it);
    if (!value) return invalid_arg(call, key, value.error());
    return value;
}

}  // namespace vyre::shell
