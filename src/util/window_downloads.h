// Downloads as a window sees them: the download command run for its page,
// and the engine's own downloads put in the same folder under free names.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "shell/app.h"
#include "shell/ipc.h"
#include "util/download_file.h"

namespace vyre::download {

// Managed state: what the downloads of windows take from the configuration
// and the windows above them, made once at start.
struct WindowDownloadSetup {
    std::optional<std::string> download_dir;  // the configured folder setting
    std::optional<std::string> proxy_url;
    std::string main_label;  // told of engine downloads whose window has gone
    // A window's current address from any thread, by label.
    std::function<std::optional<Url>(shell::App&, const std::string& label)> page_address;
};

// Managed state: the last finished download, for reveal_download.
struct LastDownloadPath {
    std::mutex mutex;
    std::optional<std::filesystem::path> path;
};

// Runs the download on a thread of its own and answers `reply` when it ends.
void start_download_command(shell::App& app, const std::string& label, DownloadFileParams params,
                            const shell::Reply& reply);

// A download an extension asks for, as a page's download command runs it
// but told in the main window (its toasts, its cookies). `done` gets the
// file it was saved to, on the main thread.
void start_extension_download(shell::App& app, DownloadFileParams params,
                              std::function<void(Result<std::filesystem::path>)> done);

// The hook the shell calls for downloads the web engine makes itself.
shell::DownloadHook engine_download_hook(shell::App& app);

// At start: removes, off the main thread, the partial files an earlier run
// left in the download folder when it was killed.
void sweep_stale_partials(shell::App& app);

}  // namespace vyre::download
