#include "app/extensions/extension_settings_pace.h"

#include <limits>

namespace vyre::extensions {

std::chrono::seconds PollPace::next_wait() {
    if (settings_opened || quick_polls > 0) {
        if (quick_polls > 0) --quick_polls;
        backoff_step = 0;
        return std::chrono::seconds(2);
    }
    static constexpr int kBackoff[] = {4, 8, 16, 32, 60};
    std::chrono::seconds wait(backoff_step < 5 ? kBackoff[backoff_step] : 300);
    if (backoff_step < std::numeric_limits<std::uint32_t>::max()) ++backoff_step;
    return wait;
}

void PollPace::quicken() {
    if (quick_polls < 8) quick_polls = 8;
    backoff_step = 0;
}

void PollPace::page_opened() {
    settings_opened = true;
    quick_polls = 15;
    backoff_step = 0;
}

void PollPace::observe_activity(bool active) {
    bool was = settings_opened;
    settings_opened = active;
    if (was && !active) quicken();
}

SettingsSync& SettingsSync::instance() {
    static SettingsSync sync;
    return sync;
}

bool SettingsSync::wait_for_next_poll() {
    std::unique_lock lock(mutex_);
    if (!running_) return false;
    std::uint64_t seen = wakes_;
    wake_.wait_for(lock, pace_.next_wait(), [&] { return wakes_ != seen || !running_; });
    return running_;
}

void SettingsSync::page_opened() {
    {
        std::lock_guard lock(mutex_);
        pace_.page_opened();
        ++wakes_;
    }
    wake_.notify_all();
}

void SettingsSync::quicken() {
    std::lock_guard lock(mutex_);
    pace_.quicken();
}

void SettingsSync::observe_activity(bool active) {
    std::lock_guard lock(mutex_);
    pace_.observe_activity(active);
}

void SettingsSync::stop() {
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
}

}  // namespace vyre::extensions
