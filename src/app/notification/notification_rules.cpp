/*
 * Checks and converts what a page sends for a notification, and decides whether a message repeats
 * one from another window. Ids are held to a character set without '|' or quotes, which both the
 * "label|id" identifier and the click script rely on. The functions keep no state; the list of
 * recent messages has its own mutex.
 */
#include "app/notification/notification_rules.h"

#include <algorithm>
#include <array>

namespace vyre::notify {

using nlohmann::json;

namespace {

// Plain ASCII ranges, so the result does not depend on the locale, and the bytes of non-ASCII
// UTF-8 text are refused.
bool is_id_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

Result<void> validate_notification_id(std::string_view id) {
    if (id.empty() || id.size() > kMaxNotificationIdLength)
        return fail("Notification id must be 1-" + std::to_string(kMaxNotificationIdLength) + " characters");
    if (!std::all_of(id.begin(), id.end(), is_id_char))
        return fail("Notification id must be alphanumeric, '-' or '_'");
    return {};
}

Result<NotificationParams> parse_notification_params(const json& params) {
    static constexpr std::array<const char*, 5> keys{"id", "title", "body", "icon", "silent"};
    if (!params.is_object() && !params.is_array()) return fail("expected a map or a sequence of five values");
    if (params.is_array() && params.size() > keys.size()) return fail("expected a sequence of at most five values");
    // One lookup for both input shapes: by position in an array, by name in an object, null when
    // absent. The pointers reach into `params`; nothing is copied before its type is checked.
    auto field = [&](std::size_t i) -> const json* {
        if (params.is_array()) return i < params.size() ? &params[i] : nullptr;
        auto it = params.find(keys[i]);
        return it == params.end() ? nullptr : &*it;
    };

    NotificationParams out;
    std::string* texts[] = {&out.id, &out.title, &out.body, &out.icon};
    // The four texts are required, `silent` (index 4) is not. An array of three strings fails with
    // "missing field `icon`".
    for (std::size_t i = 0; i < 4; ++i) {
        const json* v = field(i);
        if (!v) return fail(std::string("missing field `") + keys[i] + "`");
        if (!v->is_string()) return fail(std::string("invalid type for `") + keys[i] + "`, expected a string");
        *texts[i] = v->get<std::string>();
    }
    // The page's option is `boolean?`, so null is its "not given".
    if (const json* silent = field(4); silent && !silent->is_null()) {
        if (!silent->is_boolean()) return fail("invalid type for `silent`, expected a boolean");
        out.silent = silent->get<bool>();
    }
    return out;
}

std::string native_identifier(std::string_view label, std::string_view id) {
    std::string out;
    out.reserve(label.size() + 1 + id.size());
    out.append(label).append("|").append(id);
    return out;
}

std::optional<std::pair<std::string, std::string>> split_native_identifier(std::string_view identifier) {
    auto bar = identifier.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    std::string_view id = identifier.substr(bar + 1);
    // "main|a|b" splits into "main" and "a|b"; the second '|' makes the id invalid, so the result
    // is none.
    if (!validate_notification_id(id)) return std::nullopt;
    return std::pair(std::string(identifier.substr(0, bar)), std::string(id));
}

std::string notification_click_script(std::string_view id) {
    std::string out = "window.__vyreNotificationClick && window.__vyreNotificationClick('";
    out.append(id).append("')");
    return out;
}

RecentNotifications::RecentNotifications(std::function<Clock::time_point()> now) : now_(std::move(now)) {}

bool RecentNotifications::suppress_or_record(std::string_view title, std::string_view body, std::string_view label) {
    std::lock_guard lock(mutex_);
    // Read under the lock, so that threads append in the order of their times and the front stays
    // the oldest.
    const Clock::time_point now = now_();
    // A time stamp ahead of the clock reads as brand new, so it stays.
    std::erase_if(entries_, [&](const Entry& e) { return e.raised_at <= now && now - e.raised_at >= kWindow; });
    // Title and body are compared apart, so no title can pose as another's body.
    for (const Entry& e : entries_)
        if (e.title == title && e.body == body && e.label != label) return true;
    if (entries_.size() >= kMaxEntries) entries_.pop_front();
    // A repeat from the same window also gets here and is recorded again: a window's own entries
    // do not silence it.
    entries_.push_back(Entry{std::string(title), std::string(body), std::string(label), now});
    return false;
}

}  // namespace vyre::notify
