// Reading what a page sends with a command, before anything acts on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/capability.h"
#include "shell/ipc.h"

namespace vyre::shell {

// The arguments of `command` from their JSON text: always an object (null
// reads as an empty one). Refused unread when larger than `max_bytes` or
// nested deeper than `max_depth`; a lone UTF-16 surrogate escape (half of a
// sliced emoji) reads as U+FFFD instead of failing the whole message.
Result<nlohmann::json> read_arguments(std::string_view command, std::string_view text, std::size_t max_bytes,
                                      int max_depth);

// A command as the web process sends it; the origin and the frame are the
// web process's own record, not the page's.
struct InvokeMessage {
    std::int64_t id = 0;
    std::string command;
    std::string_view arguments;  // JSON text, a view into the engine's message: never copied unread
    std::string origin;
    bool main_frame = false;
};

// What the bridge does with one message: the id its answer carries, and the
// command to run or why it is refused.
struct InvokeDecision {
    std::int64_t id = 0;
    Result<Invocation> invocation;
};

// `message` is nullopt when the engine's parameters were not the channel's.
// Who asks comes first: the arguments of a refused caller are never read.
InvokeDecision decide_invocation(const std::optional<InvokeMessage>& message, const std::string& label,
                                 const AccessControl& access);

}  // namespace vyre::shell
