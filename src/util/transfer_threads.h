// Downloads run on threads of their own: a stalled server then holds only
// its own download, never the shared worker pool or another download.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace vyre::download {

class TransferThreads {
public:
    // Past `max_running` at once further tasks wait their turn, so that a
    // page asking for thousands cannot use up the process's threads and
    // descriptors; past `max_waiting` waiting, they are refused.
    TransferThreads(std::size_t max_running, std::size_t max_waiting);
    TransferThreads(const TransferThreads&) = delete;
    TransferThreads& operator=(const TransferThreads&) = delete;

    // Starts `task` on a new thread, or queues it. `task` is taken only when
    // this returns true.
    bool start(std::function<void()>&& task);

    // Drops the tasks that wait, refuses new ones, and waits at most `bound`
    // for the running ones to end; whether they all did. Their task must
    // see to it that they end (stop_all_transfers).
    bool stop(std::chrono::milliseconds bound);

private:
    void run(std::function<void()> task);

    const std::size_t max_running_, max_waiting_;
    std::mutex lock_;
    std::size_t running_ = 0;
    bool stopped_ = false;
    std::condition_variable idle_;  // running_ came down to 0
    std::deque<std::function<void()>> waiting_;
};

// The process's one, never destroyed: its threads may outlive main().
TransferThreads& transfer_threads();

}  // namespace vyre::download
