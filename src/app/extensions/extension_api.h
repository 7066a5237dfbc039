// The native end of the extension API: requests of extensions' scripts and
// pages, each named after the world and view it came from, never its body.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shell/extension_view.h"

namespace vyre::extensions {

class ExtensionHost;

// Hands an event (a JSON text) to the API script of a world; its result is
// the listeners' reply as {"value": ...}, or null.
inline constexpr const char* kDeliverBody =
    "return typeof __vyreExtensionDeliver === 'function' ? __vyreExtensionDeliver(data) : null;";

// Who sent a request: the extension, and whether from a content script
// (its world) or from one of its pages (their origin).
struct Sender {
    std::string id;
    bool content_script = false;
};

// None for a message from anywhere else: a page world that is not an
// extension page's, or a world or origin of no loaded extension.
std::optional<Sender> name_sender(const ExtensionHost& host, const shell::ExtensionMessage& message);

void handle_extension_message(ExtensionHost& host, std::uint64_t view, const shell::ExtensionMessage& message,
                              shell::ExtensionReply reply);

}  // namespace vyre::extensions
