// The main-thread hop, timers on the main loop and the worker pool.
#pragma once

#include <chrono>
#include <functional>

namespace vyre::shell {

// Runs `task` on the main loop: at once when called there, else queued.
void run_on_main(std::function<void()> task);

// Runs `task` once on the main loop after `delay`.
void run_after(std::chrono::milliseconds delay, std::function<void()> task);

// Runs blocking `task` on a worker thread; results go back with run_on_main.
void run_blocking(std::function<void()> task);

}  // namespace vyre::shell
