// Work that waits for the extensions to load: the first page of a new
// window, at most about three seconds, so a slow extension never keeps the
// user from the page.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace vyre::extensions {

// Runs `fire` once, `delay` from now, on the thread that owns the deferral.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
};

inline constexpr std::chrono::milliseconds kLoadWait{3000};
inline constexpr std::string_view kStillLoadingLine = "Extensions are still loading; opening the page without them";

class ExtensionDeferral {
public:
    using Log = std::function<void(std::string_view)>;
    ExtensionDeferral(std::size_t pending_loads, Timer& timer, Log log);

    // At once when nothing is loading; else once the loads finish or the
    // wait is over, whichever comes first.
    void run_when_loaded(std::function<void()> callback);

    // One load finished, well or not. True when it was the last one (also
    // for a late extra report); the waiting work has run by then.
    bool load_finished();

    bool loading() const { return state_->pending > 0; }

private:
    struct State {
        std::size_t pending = 0;
        std::vector<std::function<void()>> waiting;
    };
    static void run_all(std::vector<std::function<void()>> callbacks);

    std::shared_ptr<State> state_;
    Timer& timer_;
    Log log_;
};

}  // namespace vyre::extensions
