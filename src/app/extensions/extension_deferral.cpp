#include "app/extensions/extension_deferral.h"

#include <utility>

namespace vyre::extensions {

ExtensionDeferral::ExtensionDeferral(std::size_t pending_loads, Timer& timer, Log log)
    : state_(std::make_shared<State>()), timer_(timer), log_(std::move(log)) {
    state_->pending = pending_loads;
}

void ExtensionDeferral::run_all(std::vector<std::function<void()>> callbacks) {
    for (auto& callback : callbacks) callback();
}

void ExtensionDeferral::run_when_loaded(std::function<void()> callback) {
    if (state_->pending == 0) return callback();
    state_->waiting.push_back(std::move(callback));
    // Each deferral has its own timer; whichever fires first takes all that
    // waits, later ones find nothing.
    timer_.start(kLoadWait, [weak = std::weak_ptr<State>(state_), log = log_] {
        auto state = weak.lock();
        if (!state) return;
        auto taken = std::exchange(state->waiting, {});
        if (!taken.empty() && log) log(kStillLoadingLine);
        run_all(std::move(taken));
    });
}

bool ExtensionDeferral::load_finished() {
    std::size_t before = state_->pending;
    if (before > 0) --state_->pending;
    if (before > 1) return false;
    // Taken out first: a callback may defer more work.
    run_all(std::exchange(state_->waiting, {}));
    return true;
}

}  // namespace vyre::extensions
