// Keeps a window's main frame off the addresses that the window's
// `opens_outside` judges (a frame of another site sending the window away):
// the engine asks for the navigations of every frame alike and names the
// main frame only once a response is in, so the addresses are noted when
// asked for and the main frame's load of one is dropped at its response.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shell/window.h"

namespace vyre::shell {

// The addresses noted for one web view. An address stays noted until the
// main frame's response for it takes it, or until it is kAge old at a moment
// when no load of the main frame can still be answering it (a frame's own
// navigation, long done). Kept by a hash, so that a page cannot make it
// large; two addresses with one hash only keep the other one off too.
class OutsideAddresses {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kLimit = 65536;
    static constexpr Clock::duration kAge = std::chrono::seconds(10);

    // Unknown: more addresses were asked for than are kept, so this one may
    // have been among them.
    enum class Noted { No, Yes, Unknown };

    void note(std::string_view url, Clock::time_point now);
    // Whether `url` is noted; forgets it.
    Noted take(std::string_view url);
    // Call only when no load of the main frame is under way (none is, or
    // one has just committed): an address older than kAge goes.
    void forget_older(Clock::time_point now);
    std::size_t size() const { return noted_.size(); }

private:
    std::unordered_map<std::size_t, Clock::time_point> noted_;
    std::optional<Clock::time_point> overflowed_;
};

void keep_main_frame_off_outside(Window& window, WebKitWebView* view,
                                 std::function<bool(const NavigationFacts&)> opens_outside,
                                 std::function<void(Window&, const std::string&)> open_outside);

}  // namespace vyre::shell
