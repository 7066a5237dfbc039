// The native end of the command channel: each web view's own messages, from
// the web-process extension, with the sending frame's origin and place as
// the web process records them.
#pragma once

namespace vyre::shell {

class Window;

// Routes the commands that the window's own page sends to the window.
void install_ipc_bridge(Window& window);

}  // namespace vyre::shell
