// What the application does on its window, page and run events.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "lib/flags.h"
#include "shell/app.h"

namespace vyre {

// Shared between the handlers from start-up on.
struct Startup {
    // Whoever sets it first owns the first showing of the main window.
    std::atomic<bool> initial_show_claimed{false};
    // The main window waits for the tray to show it: asked for, and a tray
    // was built to do so. Set by setup.
    std::atomic<bool> starts_hidden{false};
    std::mutex blur_mutex;
    // When the popover last hid itself on focus loss: a tray click that
    // took the focus away must not show it straight back.
    std::optional<std::chrono::steady_clock::time_point> last_blur_hide;
};

// What the popover looks at when the main window loses the focus; none is
// a fact that could not be read.
struct BlurFacts {
    std::optional<bool> visible;
    std::optional<bool> always_on_top;
    bool other_window_visible = false;  // another web-view window shows
    bool sheet_open = false;            // a dialog over the main window
    bool modal_open = false;            // a modal window of the program
};

// Whether the popover hides on that focus loss.
bool popover_hides_on_blur(const BlurFacts& facts);

struct Handlers {
    StartupFlags flags;
    std::shared_ptr<Startup> startup;

    void web_process_terminated(shell::Window& window) const;
    void second_instance(shell::App& app) const;
    void page_load(shell::Window& window, shell::PageLoad kind, const std::string& url) const;
    void window_event(shell::Window& window, shell::WindowEvent& event) const;
    void run_event(shell::App& app, shell::RunEvent event) const;
    void popover_focus_lost(shell::Window& main) const;

    // The first showing of the main window, once, by whoever comes first.
    void show_main_window_once(shell::App& app) const;
    // The main window shown and focused at the user's asking: a second
    // launch, or the desktop's reopen.
    void bring_back_main_window(shell::App& app) const;
    // Started by setup unless the window starts hidden.
    void schedule_deferred_first_show(shell::App& app) const;
};

}  // namespace vyre
