// State that start-up makes once and the handlers share.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "app/config/config.h"
#include "shell/context.h"

namespace vyre {

// Managed state: the two configurations and the counter that numbers
// further windows and popups.
struct MultiWindowState {
    shell::ShellConfig shell_config;
    config::VyreConfig config;
    std::atomic<std::uint32_t> window_counter{0};
};

// Managed state: the last finished download, for reveal_download.
struct LastDownloadPath {
    std::mutex mutex;
    std::optional<std::filesystem::path> path;
};

// Shared between the handlers from start-up on.
struct Startup {
    // Whoever sets it first owns the first showing of the main window.
    std::atomic<bool> initial_show_claimed{false};
    // The main window waits for the tray to show it: asked for, and a tray
    // was built to do so. Set by setup.
    std::atomic<bool> starts_hidden{false};
    std::mutex blur_mutex;
    std::optional<std::chrono::steady_clock::time_point> last_blur_hide;
};

inline constexpr const char* kMainWindowLabel = "vyre";

}  // namespace vyre
