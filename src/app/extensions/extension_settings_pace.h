// How often the settings pages are asked: every 2 seconds while something
// is going on and for a while after, then backing off to 5 minutes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vyre::extensions {

// The pace as plain data: the watcher asks `next_wait` before each poll.
struct PollPace {
    std::uint32_t quick_polls = 8;
    std::uint32_t backoff_step = 0;
    bool settings_opened = true;  // something wants quick polls

    std::chrono::seconds next_wait();
    // After a reply the host acted upon, or once activity ends.
    void quicken();
    // The user opened an extension's page from the menu.
    void page_opened();
    // A poll cycle saw whether an apply runs or a page window is open.
    void observe_activity(bool active);
};

// The pace shared by the watcher thread, the menu and the poll cycles.
class SettingsSync {
public:
    static SettingsSync& instance();

    // Waits the next interval; a wake ends it early. False once stopped.
    bool wait_for_next_poll();
    void page_opened();
    void quicken();
    void observe_activity(bool active);
    // Ends the watcher for good.
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    PollPace pace_;
    std::uint64_t wakes_ = 0;
    bool running_ = true;
};

}  // namespace vyre::extensions
