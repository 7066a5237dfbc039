/*
 * Keeps at most one pending record and hands out a token for it. Callbacks that come late carry
 * their token, and the calls that take one do nothing unless it is the running ceremony's, so an
 * old answer cannot disturb a newer ceremony.
 */
#include "app/passkey/ceremony.h"

namespace vyre::passkey {

std::optional<std::uint64_t> Ceremonies::begin(std::string view, std::uint64_t request_id) {
    if (pending_) return std::nullopt;
    // Counts up from 1, so a default token of 0 matches no ceremony.
    const std::uint64_t token = next_token_++;
    pending_ = Pending{token, request_id, std::move(view), {}};
    return token;
}

bool Ceremonies::cancel(std::string_view view, std::uint64_t request_id) {
    if (!pending_ || pending_->view != view || pending_->request_id != request_id) return false;
    end();
    return true;
}

void Ceremonies::end_if_stale(const std::function<bool(std::string_view)>& shows) {
    // A ceremony without a prompt has nothing on a window to go stale, so one busy with other work
    // is left running.
    if (pending_ && pending_->close_prompt && !shows(pending_->view)) end();
}

void Ceremonies::finish(std::uint64_t token) {
    if (is_current(token)) pending_.reset();
}

void Ceremonies::set_prompt(std::uint64_t token, std::function<void()> close) {
    if (is_current(token)) pending_->close_prompt = std::move(close);
}

void Ceremonies::clear_prompt(std::uint64_t token) {
    if (is_current(token)) pending_->close_prompt = nullptr;
}

// The record goes before its prompt closes: closing answers the page, and
// that answer must find the ceremony over.
void Ceremonies::end() {
    auto close = std::move(pending_->close_prompt);
    pending_.reset();
    if (close) close();
}

}  // namespace vyre::passkey
