// The one create or get ceremony the program runs at a time, across all
// windows, and what a cancel from its page may end. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vyre::passkey {

class Ceremonies {
public:
    // A new ceremony for the page of window `view` and its request `id`; none
    // while another runs.
    std::optional<std::uint64_t> begin(std::string view, std::uint64_t request_id);
    // Whether the ceremony `token` is still the one running.
    bool is_current(std::uint64_t token) const { return pending_ && pending_->token == token; }
    // The page of `view` gave up its request `id`: ends that ceremony, if it
    // runs, and closes what it shows. Another window's cancel changes nothing.
    bool cancel(std::string_view view, std::uint64_t request_id);
    // Ends a ceremony whose prompt is on a window that no longer shows
    // (`shows` says of a window label).
    void end_if_stale(const std::function<bool(std::string_view view)>& shows);
    // The ceremony `token` has answered its page.
    void finish(std::uint64_t token);

    // What closes the prompt the ceremony `token` shows now; ending the
    // ceremony calls it.
    void set_prompt(std::uint64_t token, std::function<void()> close);
    void clear_prompt(std::uint64_t token);

    bool busy() const { return pending_.has_value(); }

private:
    struct Pending {
        std::uint64_t token = 0;
        std::uint64_t request_id = 0;
        std::string view;
        std::function<void()> close_prompt;
    };
    void end();

    std::uint64_t next_token_ = 1;
    std::optional<Pending> pending_;
};

}  // namespace vyre::passkey
