// A page command as the web process hands it over: the sending origin on the
// first line, the command on the second, its arguments' JSON text after.
// Whatever arrives is refused or read; the readers of every command then run
// on every key, as a command body would call them.
#include <string>
#include <vector>

#include "app/notification/badge_state.h"
#include "app/notification/notification_rules.h"
#include "fuzz_check.h"
#include "lib/embedded.h"
#include "shell/capability.h"
#include "shell/ipc_args.h"
#include "shell/ipc_message.h"
#include "shell/page_channel.h"
#include "util/download_file.h"

using namespace vyre;

namespace {

// Parses the embedded capability once per process and shares the result among all inputs. If it
// does not parse, the control stays without a capability and the inputs still run against it.
const shell::AccessControl& access() {
    static const shell::AccessControl control = [] {
        shell::AccessControl made;
        auto capability = shell::parse_capability(embedded::capability());
        if (capability) (void)made.add(std::move(*capability));
        return made;
    }();
    return control;
}

// Cuts the first line off and moves the caller's view past it, so the order of the calls decides
// which field is which. "a\nb" gives "a" and leaves "b"; with no newline the whole text is the
// line and an empty view is left, so later fields come out empty.
std::string_view next_line(std::string_view& text) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// Drops nearly every result, because a missing key or a value of the wrong type is an ordinary
// outcome here. What counts is that each reader returns, and that the few values checked keep
// their limits.
void read_every_way(const shell::Invocation& call, const std::string& key) {
    (void)shell::bool_arg(call, key);
    (void)shell::number_arg(call, key);
    (void)shell::text_arg(call, key);
    (void)shell::optional_text_arg(call, key);
    (void)shell::optional_int_arg(call, key);
    (void)shell::object_arg(call, key);
    auto color = shell::int_arg(call, key, 0, 255);
    if (color) FUZZ_CHECK(*color >= 0 && *color <= 255);
    (void)shell::record_arg(call, key, download::parse_download_params);
    auto params = shell::record_arg(call, key, notify::parse_notification_params);
    if (params) (void)notify::validate_notification_id(params->id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string_view text = fuzz_text(data, size);
    shell::InvokeMessage message;
    message.id = 1;
    message.origin = std::string(next_line(text));
    message.command = std::string(next_line(text));
    // The two calls above have taken their lines, so this is all that remains, further newlines
    // included.
    message.arguments = text;
    message.main_frame = true;

    auto decision = shell::decide_invocation(message, "vyre", access());
    auto args = shell::read_arguments(message.command, text, shell::channel::kMaxArgumentBytes,
                                      shell::channel::kMaxArgumentDepth);
    if (!args) return 0;
    FUZZ_CHECK(args->is_object());
    // A refused command carries no invocation, yet its arguments are still read below. An accepted
    // one must hold the same arguments as the separate reading of the same text.
    if (decision.invocation) FUZZ_CHECK(decision.invocation->args == *args);

    shell::Invocation call{message.command, *args};
    std::vector<std::string> keys{"percent", "action", "red", "green", "blue", "params",
                                  "id", "mode", "count", "label", "url", "path"};
    // Adds the input's own keys to the fixed ones, so the readers meet values of whatever type the
    // input holds as well as keys that are absent.
    for (const auto& item : args->items()) keys.push_back(item.key());
    for (const auto& key : keys) read_every_way(call, key);
    (void)download::parse_download_params(*args);
    (void)notify::parse_notification_params(*args);

    notify::BadgeState badge;
    auto count = shell::optional_int_arg(call, "count");
    if (count) (void)badge.set_count(*count);
    auto label = shell::optional_text_arg(call, "label");
    if (label) (void)badge.set_label(*label);
    return 0;
}
