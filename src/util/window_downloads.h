// Downloads as a window sees them: the download command run for its page,
// and the engine's own downloads put in the same folder under free names.
#pragma once

#include <string>

#include "shell/app.h"
#include "shell/ipc.h"
#include "util/download_file.h"

namespace vyre::download {

// Runs the download on a worker and answers `reply` when it ends.
void start_download_command(shell::App& app, const std::string& label, DownloadFileParams params,
                            const shell::Reply& reply);

// The hook the shell calls for downloads the web engine makes itself.
shell::DownloadHook engine_download_hook(shell::App& app);

// At start: removes, off the main thread, the partial files an earlier run
// left in the download folder when it was killed.
void sweep_stale_partials(shell::App& app);

}  // namespace vyre::download
