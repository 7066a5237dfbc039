// The native end of the command channel: each web view's own messages, from
// the web-process extension, with the sending frame's origin and place as
// the web process records them.
#pragma once

#include <string_view>

namespace vyre::shell {

class Window;

// Routes the commands that the window's own page sends to the window.
void install_ipc_bridge(Window& window);

// Whether the main document the window shows may call `command`, as a call
// from it would be judged.
bool page_may_command(Window& window, std::string_view command);

}  // namespace vyre::shell
