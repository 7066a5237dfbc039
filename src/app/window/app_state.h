// The state that start-up makes once and the windows' commands read.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/config/config.h"
#include "shell/app.h"
#include "shell/context.h"

namespace vyre {

// Managed state: the two configurations and the counter that numbers
// further windows and popups.
struct MultiWindowState {
    shell::ShellConfig shell_config;
    config::VyreConfig config;
    // What the windows are called when the configuration gives no title.
    std::string app_name;
    std::atomic<std::uint32_t> window_counter{0};
};

// The application's configuration, and its first window's, from which every
// window is built; none before set-up has made the state.
const config::VyreConfig* app_config(shell::App& app);
const config::WindowConfig* first_window_config(shell::App& app);

}  // namespace vyre
