// The main-thread hop, timers on the main loop and the worker pool.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vyre::shell {

// Runs `task` on the main loop: at once when called there, else queued.
void run_on_main(std::function<void()> task);

// Runs `task` once on the main loop after `delay`.
void run_after(std::chrono::milliseconds delay, std::function<void()> task);

// Runs blocking `task` on a worker thread; results go back with run_on_main.
void run_blocking(std::function<void()> task);

// True on the thread that runs the main loop.
bool on_main_thread();

// Starts `query` on the main thread and waits at most `limit` for the answer
// it hands to its callback; none when it does not come in time. Workers only:
// the main thread would wait for itself.
template <typename T>
std::optional<T> ask_main_async(std::function<void(std::function<void(T)>)> query, std::chrono::milliseconds limit) {
    if (on_main_thread()) return std::nullopt;
    struct Channel {
        std::mutex lock;
        std::condition_variable ready;
        std::optional<T> answer;
    };
    // Shared, so that an answer after the limit lands somewhere harmless.
    auto channel = std::make_shared<Channel>();
    run_on_main([channel, query = std::move(query)] {
        query([channel](T answer) {
            std::lock_guard hold(channel->lock);
            if (channel->answer) return;
            channel->answer = std::move(answer);
            channel->ready.notify_all();
        });
    });
    std::unique_lock hold(channel->lock);
    channel->ready.wait_for(hold, limit, [&] { return channel->answer.has_value(); });
    return std::move(channel->answer);
}

// Runs `query` on the main thread and waits at most `limit` for its answer;
// none when it does not come in time. On the main thread it runs at once.
template <typename T>
std::optional<T> ask_main(std::function<T()> query, std::chrono::milliseconds limit) {
    if (on_main_thread()) return query();
    return ask_main_async<T>([query = std::move(query)](std::function<void(T)> answer) { answer(query()); }, limit);
}

}  // namespace vyre::shell
