// What the application does on its window, page and run events.
#pragma once

#include <memory>

#include "lib/app_state.h"
#include "lib/flags.h"
#include "shell/app.h"

namespace vyre {

struct Handlers {
    StartupFlags flags;
    std::shared_ptr<Startup> startup;

    void web_process_terminated(shell::Window& window) const;
    void second_instance(shell::App& app) const;
    void page_load(shell::Window& window, shell::PageLoad kind, const std::string& url) const;
    void window_event(shell::Window& window, shell::WindowEvent& event) const;
    void run_event(shell::App& app, shell::RunEvent event) const;

    // The first showing of the main window, once, by whoever comes first.
    void show_main_window_once(shell::App& app) const;
    // Started by setup unless the window starts hidden.
    void schedule_deferred_first_show(shell::App& app) const;
};

}  // namespace vyre
