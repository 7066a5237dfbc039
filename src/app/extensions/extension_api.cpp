/*
 * Turns a raw script message into an API call. The sender is settled first, from the message's
 * world or origin, and the JSON body is parsed after that, so nothing in the body can pick the
 * extension. The call then goes from group to group until one returns true. Until the ApiCall
 * takes over the reply, errors are sent by refuse; from then on they go through the call's own
 * fail.
 */
#include "app/extensions/extension_api.h"

#include "app/extensions/api_groups.h"
#include "shell/json_reader.h"
#include "shell/page_channel.h"

namespace vyre::extensions {

using nlohmann::json;

namespace {

// Asked in this order; the first group that knows the call answers it.
constexpr ApiGroup kEveryScript[] = {runtime_api, storage_api, ports_api};
constexpr ApiGroup kPagesOnly[] = {tabs_api,      scripting_api, action_api,  alarms_api,      notifications_api,
                                   downloads_api, cookies_api,   menus_api,   net_request_api};

void refuse(const shell::ExtensionReply& reply, const std::string& error) {
    reply(dump({{"ok", false}, {"error", error}}));
}

}  // namespace

// A non-empty world decides alone: when it lacks the prefix or names an unknown host, the origin
// is not tried instead. With the world being the prefix plus "abc", the host looked up is "abc".
std::optional<Sender> name_sender(const ExtensionHost& host, const shell::ExtensionMessage& message) {
    const std::string prefix = shell::channel::kExtensionWorldPrefix;
    if (!message.world.empty()) {
        if (!message.world.starts_with(prefix)) return std::nullopt;
        const ExtensionHost::Extension* x = host.find_by_host(message.world.substr(prefix.size()));
        if (!x) return std::nullopt;
        return Sender{x->id, true};
    }
    const std::string scheme = std::string(shell::kExtensionScheme) + "://";
    if (!message.origin.starts_with(scheme)) return std::nullopt;
    const ExtensionHost::Extension* x = host.find_by_host(message.origin.substr(scheme.size()));
    // base_url ends in a slash and an origin does not, hence the added "/" in the comparison.
    if (!x || x->base_url != message.origin + "/") return std::nullopt;
    return Sender{x->id, false};
}

void handle_extension_message(ExtensionHost& host, std::uint64_t view, const shell::ExtensionMessage& message,
                              shell::ExtensionReply reply) {
    auto sender = name_sender(host, message);
    const ExtensionHost::Extension* x = sender ? host.find(sender->id) : nullptr;
    if (!x) return refuse(reply, "This script may not use the extension API");
    auto doc = vyre::json::parse(message.body);
    if (!doc) return refuse(reply, "A malformed request: " + doc.error());
    const json& request = doc->value;
    if (!request.is_object() || !request.contains("api") || !request["api"].is_string())
        return refuse(reply, "A request names no API");
    // Missing or non-object "args" become an empty object, so the groups can look up keys at once.
    // The reply is moved away here and must not be used below.
    ApiCall call{host, view, message, *sender, *x, request["api"].get<std::string>(),
                 request.contains("args") && request["args"].is_object() ? request["args"] : json::object(),
                 std::move(reply)};
    for (ApiGroup group : kEveryScript)
        if (group(call)) return;
    // The rest is for the extension's pages alone, as content scripts lack them.
    if (call.sender.content_script) return call.fail(call.api + " is not offered to content scripts");
    for (ApiGroup group : kPagesOnly)
        if (group(call)) return;
    call.fail("The extension API has no " + call.api);
}

}  // namespace vyre::extensions
