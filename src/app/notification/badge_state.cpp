/*
 * Works out what the app's badge shows from two sources: the count or label a page sets, and the
 * unread count in its title. While page_badge_active_ is set, the page's own badge stands and
 * title changes are only recorded. Each transition updates the stored values and returns the
 * change for the caller to apply; an empty optional means that the badge stays as it is. The
 * counts and the flag are separate atomics, so a transition as a whole is not one atomic step, and
 * the last title has its own mutex.
 */
#include "app/notification/badge_state.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/text.h"

namespace vyre::notify {

namespace {

std::string_view trim_start_unicode(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto [cp, n] = utf8_code_point_at(text, i);
        if (!is_unicode_white_space(cp)) break;
        i += n;
    }
    return text.substr(i);
}

// Marks some applications put before the count, as in "* (2) Doc" or "•(6) Chat".
std::string_view skip_marks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto [cp, n] = utf8_code_point_at(text, i);
        if (cp != U'*' && cp != U'!' && cp != U'\u2022') break;
        i += n;
    }
    return text.substr(i);
}

// The closer must be of the same kind as the opener, so "(3]" counts nothing.
std::optional<char32_t> closer_of(char32_t opener) {
    switch (opener) {
        case U'(': return U')';
        case U'[': return U']';
        case U'\u3010': return U'\u3011';
        case U'\uFF08': return U'\uFF09';
        default: return std::nullopt;
    }
}

// "1,234+" gives 1234, held to kMaxBadgeCount. Any character but digits and commas makes the whole
// text no count, so "(draft)" gives 0.
std::int64_t count_in_brackets(std::string_view inner) {
    inner = trim_unicode(inner);
    while (!inner.empty() && inner.back() == '+') inner.remove_suffix(1);
    // Trims again for a space before the plus, as in "12 +".
    inner = trim_unicode(inner);
    std::string digits;
    for (char c : inner) {
        if (c >= '0' && c <= '9') digits.push_back(c);
        else if (c != ',') return 0;
    }
    if (digits.empty()) return 0;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // On overflow from_chars leaves value at 0, so without this test a huge count would read as
    // none.
    if (ec == std::errc::result_out_of_range) return kMaxBadgeCount;
    return std::min(value, kMaxBadgeCount);
}

}  // namespace

std::int64_t title_unread_count(std::string_view title) {
    // "* (2) Doc" loses its mark and then the space after it, leaving "(2) Doc", which counts 2.
    // Only a bracket at the start is read: "Doc (2)" gives 0.
    std::string_view rest = trim_start_unicode(skip_marks(trim_start_unicode(title)));
    if (rest.empty()) return 0;
    auto [opener, opener_len] = utf8_code_point_at(rest, 0);
    auto closer = closer_of(opener);
    if (!closer) return 0;
    rest.remove_prefix(opener_len);
    for (std::size_t i = 0; i < rest.size();) {
        auto [cp, n] = utf8_code_point_at(rest, i);
        if (cp == *closer) return count_in_brackets(rest.substr(0, i));
        i += n;
    }
    return 0;
}

std::optional<std::string> badge_text(std::optional<std::int64_t> count) {
    // A count outside the range gets no badge at all; it is not cut down to the limit.
    if (!count || *count < 1 || *count > kMaxBadgeCount) return std::nullopt;
    return std::to_string(*count);
}

BadgeChange BadgeState::shown_count(std::int64_t count) const { return BadgeChange{badge_text(count)}; }

std::optional<BadgeChange> BadgeState::increment() {
    // A load and a store, not one atomic step: two increments at once may count as one.
    std::int64_t page = page_count_.load();
    // The largest value is kept as it is, since adding one to it would be undefined behaviour.
    page = page == std::numeric_limits<std::int64_t>::max() ? page : page + 1;
    page = std::clamp<std::int64_t>(page, 1, kMaxBadgeCount);
    page_count_.store(page);
    if (page_badge_active_.load()) return std::nullopt;
    // The two sources may count the same messages, so the larger is shown, not the sum: 3 in the
    // title and 1 from the page show 3.
    return shown_count(std::max(title_count_.load(), page));
}

BadgeChange BadgeState::set_count(std::optional<std::int64_t> count) {
    if (count && *count >= 1 && *count <= kMaxBadgeCount) {
        page_badge_active_.store(true);
        page_count_.store(*count);
        return shown_count(*count);
    }
    // No count, zero, a negative one or one above the limit ends the page's badge, and the title's
    // count shows again.
    page_badge_active_.store(false);
    page_count_.store(0);
    return shown_count(title_count_.load());
}

Result<BadgeChange> BadgeState::set_label(std::optional<std::string> label) {
    page_count_.store(0);
    std::optional<std::string> trimmed;
    if (label) {
        std::string_view t = trim_unicode(*label);
        if (!t.empty()) trimmed = std::string(t);
    }
    if (trimmed) {
        std::size_t chars = 0;
        // Counts code points, not bytes: "né" is two characters in three bytes.
        for (std::size_t i = 0; i < trimmed->size(); i += utf8_code_point_at(*trimmed, i).second) ++chars;
        if (chars > kMaxBadgeLabelChars)
            return fail("Badge label must be " + std::to_string(kMaxBadgeLabelChars) + " characters or fewer");
    }
    // A label that is absent or only white space ends the page's badge, like an empty count does.
    page_badge_active_.store(trimmed.has_value());
    if (trimmed) return BadgeChange{std::move(trimmed)};
    return shown_count(title_count_.load());
}

BadgeChange BadgeState::clear() {
    page_count_.store(0);
    page_badge_active_.store(false);
    // Clears only what the page set: a count still known from the title stays on the badge.
    return shown_count(title_count_.load());
}

std::optional<BadgeChange> BadgeState::sync_from_title(std::string_view title, bool reset) {
    {
        std::lock_guard lock(last_title_mutex_);
        last_title_.assign(title);
    }
    std::int64_t count = title_unread_count(title);
    // A title without a count keeps the earlier one unless reset is set. After "(3) Chat", the
    // title "Chat" leaves 3 in place; with reset it becomes 0.
    if (count == 0 && !reset) count = title_count_.load();
    // Stored even while the page's own badge is up, so that clear() and the other transitions fall
    // back to the latest title count.
    std::int64_t previous = title_count_.exchange(count);
    if (page_badge_active_.load()) return std::nullopt;
    std::int64_t page = page_count_.load();
    // With nothing to count, every title change clears the badge again, so
    // a stale one cannot linger.
    if (count != previous || (count == 0 && page == 0)) return shown_count(std::max(count, page));
    return std::nullopt;
}

std::string BadgeState::last_title() const {
    std::lock_guard lock(last_title_mutex_);
    return last_title_;
}

}  // namespace vyre::notify
