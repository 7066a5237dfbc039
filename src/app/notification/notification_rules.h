// Rules of page notifications that need no notification server: ids, the
// command's arguments, the identifier handed to the server, the click call
// into the page, and the suppression of a message several windows raise at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace vyre::notify {

inline constexpr std::size_t kMaxNotificationIdLength = 64;

// 1 to 64 bytes, each an ASCII letter, digit, '-' or '_'; the length is
// checked first.
Result<void> validate_notification_id(std::string_view id);

struct NotificationParams {
    std::string id, title, body, icon;
    bool silent = false;

    bool operator==(const NotificationParams&) const = default;
};

// The object form {id, title, body, icon, silent?} or the same values as an
// array of four or five. Unknown keys are ignored; a null `silent` means false.
// The id is not validated here. The error names the field at fault.
Result<NotificationParams> parse_notification_params(const nlohmann::json& params);

// "label|id": what the server keeps per notification, so that a click finds
// the window that raised it and a later one with the same id replaces it.
std::string native_identifier(std::string_view label, std::string_view id);

// The window label and the id, split at the first '|'; none without a '|' or
// when the id is not valid.
std::optional<std::pair<std::string, std::string>> split_native_identifier(std::string_view identifier);

// The page's click hook, called only if the page defined it. The id must have
// passed validate_notification_id: it is pasted into the script as it is.
std::string notification_click_script(std::string_view id);

// The messages raised in the last second, so that one message raised by
// several windows at the same moment is shown once. Safe to share between threads.
class RecentNotifications {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr Clock::duration kWindow = std::chrono::seconds(1);
    static constexpr std::size_t kMaxEntries = 64;

    explicit RecentNotifications(std::function<Clock::time_point()> now = Clock::now);

    // True when another window raised the same title and body less than a
    // second ago: the caller then shows nothing, and nothing is recorded.
    // Otherwise the message is recorded for `label`, evicting the oldest entry
    // when the list is full.
    bool suppress_or_record(std::string_view title, std::string_view body, std::string_view label);

private:
    struct Entry {
        std::string title, body, label;
        Clock::time_point raised_at;
    };

    std::function<Clock::time_point()> now_;
    std::mutex mutex_;
    std::deque<Entry> entries_;  // oldest first
};

}  // namespace vyre::notify
