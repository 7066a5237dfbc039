#include "shell/ipc_message.h"

#include <optional>

#include "shell/page_channel.h"

namespace vyre::shell {

namespace {

// The four hex digits of a "\uXXXX" escape starting at `at`, if they are there.
std::optional<unsigned> escape_at(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        char c = text[i];
        unsigned digit = c >= '0' && c <= '9'   ? c - '0'
                         : c >= 'a' && c <= 'f' ? c - 'a' + 10
                         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                : 16;
        if (digit == 16) return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

bool is_high(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

// One pass over the text: how deep it nests outside strings, and the text
// with every unpaired surrogate escape replaced. Malformed JSON is left for
// the parser to report.
struct Scan {
    int depth = 0;
    std::string repaired;
    bool changed = false;
};

Scan scan(std::string_view text) {
    Scan out;
    int depth = 0;
    bool in_string = false;
    std::size_t copied = 0;
    auto replace = [&](std::size_t at) {
        out.repaired.append(text.substr(copied, at - copied)).append("\\ufffd");
        copied = at + 6;
        out.changed = true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (!in_string) {
            if (c == '"') in_string = true;
            else if (c == '[' || c == '{') out.depth = std::max(out.depth, ++depth);
            else if (c == ']' || c == '}') --depth;
            continue;
        }
        if (c == '"') {
            in_string = false;
        } else if (c == '\\') {
            auto unit = escape_at(text, i);
            if (!unit) {
                ++i;  // the escaped character, whatever it is
                continue;
            }
            if (is_high(*unit)) {
                auto next = escape_at(text, i + 6);
                if (next && is_low(*next)) {
                    i += 11;
                    continue;
                }
                replace(i);
            } else if (is_low(*unit)) {
                replace(i);
            }
            i += 5;
        }
    }
    if (out.changed) out.repaired.append(text.substr(copied));
    return out;
}

}  // namespace

Result<nlohmann::json> read_arguments(std::string_view command, std::string_view text, std::size_t max_bytes,
                                      int max_depth) {
    const std::string name(command);
    if (text.size() > max_bytes) return fail("the arguments of " + name + " are too large");
    Scan s = scan(text);
    if (s.depth > max_depth) return fail("the arguments of " + name + " are nested too deeply");
    std::string_view input = s.changed ? std::string_view(s.repaired) : text;
    nlohmann::json args = nlohmann::json::parse(input, nullptr, false);
    if (args.is_discarded()) return fail("the arguments of " + name + " are no valid JSON");
    if (args.is_null()) return nlohmann::json::object();
    if (!args.is_object()) return fail("the arguments of " + name + " are not an object");
    return args;
}

InvokeDecision decide_invocation(const std::optional<InvokeMessage>& message, const std::string& label,
                                 const AccessControl& access) {
    if (!message) return {0, fail("malformed message")};
    const InvokeMessage& m = *message;
    if (!access.allows(Caller{label, m.origin, m.main_frame}, m.command))
        return {m.id, fail("Command " + m.command + " not allowed")};
    auto args = read_arguments(m.command, m.arguments, channel::kMaxArgumentBytes, channel::kMaxArgumentDepth);
    if (!args) return {m.id, fail(args.error())};
    return {m.id, Invocation{m.command, std::move(*args)}};
}

}  // namespace vyre::shell
