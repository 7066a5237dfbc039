// Limits automatic reloads after the web content process dies, so a page
// that keeps killing it cannot make the application loop.
#pragma once

#include <chrono>
#include <vector>

#include "shell/window.h"

namespace vyre::recovery {

class CrashReloadLimiter {
public:
    using Clock = std::chrono::steady_clock;
    // True when a reload may happen at `now`, and counts it.
    bool allow(Clock::time_point now);

private:
    std::vector<Clock::time_point> recent_;
};

// The application's one limiter, shared by all windows (main thread only).
bool allow_crash_reload();

// Reloads the window's page once its load has ended (at once when it has);
// a page that is loading when asked and has completed by the time the
// script runs is left alone, as is an "about:" page.
void reload_page_after_load(shell::Window& window);

}  // namespace vyre::recovery
