// The page side of the command channel and its relay: the page asks through
// a DOM event, a script world of our own forwards the message with the
// sender's origin and frame, which page code cannot forge.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace vyre::shell {

class App;

inline constexpr const char* kBridgeWorld = "vyre-bridge";
inline constexpr const char* kBridgeHandler = "vyreBridge";

// Adds the relay and the page's internal IPC object to a web view's scripts,
// ahead of every other script, and routes its messages to the window
// labelled `label`.
void install_ipc_bridge(WebKitUserContentManager* scripts, App& app, const std::string& label);

}  // namespace vyre::shell
