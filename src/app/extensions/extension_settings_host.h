// The settings exchange in the running program: hidden settings pages of
// the extension host, a watcher thread that paces the polls.
#pragma once

#include "shell/app.h"

namespace vyre::extensions {

// Once the host's extensions have loaded: sets up the exchanges (once per
// run) and, when there is one, starts the watcher. Main thread.
void start_extension_settings(shell::App& app);

}  // namespace vyre::extensions
