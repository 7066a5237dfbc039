/*
 * Runs tasks on detached threads up to a limit and queues the rest. `running_` counts threads
 * rather than tasks: start() raises it, and a thread lowers it only when it finds the queue empty,
 * so a waiting task is taken over by a thread already running. stop() closes the queue and waits
 * for that count to reach 0.
 */
#include "util/transfer_threads.h"

#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#include "base/log.h"

namespace vyre::download {

TransferThreads::TransferThreads(std::size_t max_running, std::size_t max_waiting)
    : max_running_(max_running), max_waiting_(max_waiting) {}

bool TransferThreads::start(std::function<void()>&& task) {
    std::unique_lock hold(lock_);
    if (stopped_) return false;
    if (running_ >= max_running_) {
        if (waiting_.size() >= max_waiting_) return false;
        waiting_.push_back(std::move(task));
        return true;
    }
    // Counted before the lock is let go, so that calls made while the thread is being created
    // cannot pass the limit.
    ++running_;
    hold.unlock();
    // Shared with the thread's closure, so that the task is still at hand here if the thread
    // cannot be created.
    auto owned = std::make_shared<std::function<void()>>(std::move(task));
    try {
        std::thread([this, owned] { run(std::move(*owned)); }).detach();
        return true;
    } catch (const std::system_error& e) {
        log(std::string("Cannot start a download thread: ") + e.what());
    }
    hold.lock();
    if (--running_ == 0) idle_.notify_all();
    // Queued only when a running thread will take it up.
    if (running_ == 0 || waiting_.size() >= max_waiting_) {
        task = std::move(*owned);
        return false;
    }
    waiting_.push_back(std::move(*owned));
    return true;
}

void TransferThreads::run(std::function<void()> task) {
    for (;;) {
        try {
            task();
        } catch (const std::exception& e) {
            log(std::string("A download stopped on an internal error: ") + e.what());
        }
        task = nullptr;  // what it holds goes before the next one starts
        // The look at the queue and the lowering of the count share one lock; otherwise a task
        // queued between them could be left without a thread.
        std::lock_guard hold(lock_);
        if (waiting_.empty()) {
            if (--running_ == 0) idle_.notify_all();
            return;
        }
        task = std::move(waiting_.front());
        waiting_.pop_front();
    }
}

bool TransferThreads::stop(std::chrono::milliseconds bound) {
    std::deque<std::function<void()>> dropped;
    std::unique_lock hold(lock_);
    stopped_ = true;
    dropped.swap(waiting_);
    bool ended = idle_.wait_for(hold, bound, [&] { return running_ == 0; });
    hold.unlock();
    return ended;  // `dropped` goes here, on the caller's thread
}

TransferThreads& transfer_threads() {
    static auto* threads = new TransferThreads(64, 4096);
    return *threads;
}

}  // namespace vyre::download
