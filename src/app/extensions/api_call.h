// One request of an extension's script, as the API's groups take it, and
// what several groups use to answer it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/extensions/extension_api.h"
#include "app/extensions/extension_host.h"

namespace vyre::extensions {

struct ApiCall {
    ExtensionHost& host;
    std::uint64_t view;  // where it came from
    const shell::ExtensionMessage& message;
    Sender sender;
    const ExtensionHost::Extension& extension;  // the sender's
    std::string api;                            // "tabs.query"
    nlohmann::json args;                        // an object
    shell::ExtensionReply reply;

    void ok(nlohmann::json value = nullptr) const;
    void fail(const std::string& error) const;
    // An integer argument; none when absent or of another type.
    std::optional<int> int_arg(const char* name) const;
};

// A group of the API: true when the call is one of its own, which it has
// answered (or will).
using ApiGroup = bool (*)(ApiCall& call);

// What browsers answer for a message nobody listens to.
inline constexpr const char* kNoReceiver = "Could not establish connection. Receiving end does not exist.";

std::string dump(const nlohmann::json& value);

// A text member of `object`; empty when absent or of another type.
std::string text_member(const nlohmann::json& object, const char* name);
// Whether the manifest names one of `names` among its API permissions.
bool asks_permission(const ExtensionManifest& manifest, std::initializer_list<std::string_view> names);
// Whether it names either permission of declarativeNetRequest.
bool asks_net_requests(const ExtensionManifest& manifest);

// runtime.MessageSender of a call.
nlohmann::json sender_json(const ApiCall& call);

// Offers the message `event` to each view's `world` in turn; the first
// listener's reply answers, and with none `reply` gets kNoReceiver.
void deliver_message(std::vector<std::uint64_t> views, std::string world, nlohmann::json event,
                     shell::ExtensionReply reply);

// An event to every page of the extension and, with `content_scripts`, to
// its world in every tab; no replies.
void broadcast_event(ExtensionHost& host, const std::string& id, const nlohmann::json& event, bool content_scripts);

}  // namespace vyre::extensions
