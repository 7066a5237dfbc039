// What the launcher badge shows: the page's own badge while it is in force,
// otherwise the larger of the title's unread count and the page's count.
// The transitions only decide; the caller puts the result on the launcher.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vyre::notify {

inline constexpr std::int64_t kMaxBadgeCount = 99999;
inline constexpr std::size_t kMaxBadgeLabelChars = 16;

// The unread count a web application puts in brackets at the front of its
// title, as in "(3) Inbox": 0 when there is none, at most 99999.
std::int64_t title_unread_count(std::string_view title);

// A count of 1 to 99999 as decimal digits; none (no badge) for any other.
std::optional<std::string> badge_text(std::optional<std::int64_t> count);

// The badge to show; a label of none removes it.
struct BadgeChange {
    std::optional<std::string> label;

    bool operator==(const BadgeChange&) const = default;
};

// Shared by the page commands and the main window's title hook; every method
// may be called from any thread. A result of none means: leave the badge as it is.
class BadgeState {
public:
    // One more unread item (kept within 1 to 99999).
    std::optional<BadgeChange> increment();
    // The page's count; none, or one outside 1 to 99999, gives the page's
    // badge up and brings the title's count back.
    BadgeChange set_count(std::optional<std::int64_t> count);
    // The page's text, trimmed of white space; a blank one gives the page's
    // badge up. Over 16 characters is an error and changes nothing but the
    // page's count.
    Result<BadgeChange> set_label(std::optional<std::string> label);
    // Gives the page's badge up; the title's count, if any, comes back.
    BadgeChange clear();
    // Reads the count from the main window's new title. Without `reset` (the
    // window in the background) a title without a count keeps the last one.
    std::optional<BadgeChange> sync_from_title(std::string_view title, bool reset);
    // The title last passed to sync_from_title.
    std::string last_title() const;

private:
    BadgeChange shown_count(std::int64_t count) const;

    std::atomic<bool> page_badge_active_{false};
    std::atomic<std::int64_t> page_count_{0};
    std::atomic<std::int64_t> title_count_{0};
    mutable std::mutex last_title_mutex_;
    std::string last_title_;
};

}  // namespace vyre::notify
