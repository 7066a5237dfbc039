// The launcher badge: the count read from a title, the badge text, and which
// source the badge shows as the page's commands and title changes arrive.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/notification/badge_state.h"

namespace vyre::notify {
namespace {

using std::nullopt;
using std::optional;
using std::string;

TEST(BadgeTitle, UnreadCount) {
    struct Case {
        string title;
        std::int64_t count;
    };
    // The count must come in brackets of one matching kind, with at most spaces and a single run
    // of marks before it; in "* * (2) Doc" a space splits the marks, so it gives 0. Commas and
    // trailing plus signs are dropped, so "(1,234)" is 1234. Larger counts are capped at 99999,
    // and twenty nines, too many for a 64-bit integer, must reach the cap without wrapping round.
    const std::vector<Case> cases{
        {"(3) Inbox", 3},
        {"[12] Chat", 12},
        {"\u30105\u3011 Messages", 5},
        {"\uFF087\uFF09Mail", 7},
        {"(1,234) Mail", 1234},
        {"(99+) Alerts", 99},
        {"(99 ++ ) Alerts", 99},
        {"( 4 ) Chat", 4},
        {"* (2) Doc", 2},
        {"\u2022(6) Chat", 6},
        {" \u3000!*\u2022!* (8) Mixed marks", 8},
        {"(007) Bond", 7},
        {"(1.5) Chat", 0},
        {"(1 234) Chat", 0},
        {"(abc) Chat", 0},
        {"(+) Chat", 0},
        {"(,) Chat", 0},
        {"() Chat", 0},
        {"(\uFF13) Chat", 0},  // a full-width digit is no ASCII digit
        {"Inbox (3)", 0},
        {"(3 Inbox", 0},
        {"(3] Inbox", 0},
        {"\u30105) Inbox", 0},
        {"* * (2) Doc", 0},
        {"(0) Inbox", 0},
        {"(250000) Inbox", 99999},
        {"(9223372036854775807) Inbox", 99999},
        {"(" + string(20, '9') + ") Inbox", 99999},
        {"", 0},
        {"\xFF(3) Inbox", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(title_unread_count(c.title), c.count) << c.title;
}

TEST(BadgeText, Counts) {
    struct Case {
        optional<std::int64_t> count;
        optional<string> text;
    };
    // Only 1 to 99999 have a text. Unlike a title's count, 100000 is not capped here but gives
    // none.
    const std::vector<Case> cases{
        {1, "1"}, {42, "42"}, {99999, "99999"}, {100000, nullopt}, {0, nullopt}, {-1, nullopt}, {nullopt, nullopt},
    };
    // The -999 only stands for an absent count in the failure message.
    for (const Case& c : cases) EXPECT_EQ(badge_text(c.count), c.text) << c.count.value_or(-999);
}

// Two levels of optional are in play below: no BadgeChange means the badge is left as it is, while
// a BadgeChange without a label means it is to be cleared.
BadgeChange shows(optional<string> label) { return BadgeChange{std::move(label)}; }
const BadgeChange kCleared{nullopt};

// Unwraps a result that should have succeeded. An error is recorded as a test failure with its
// text, and the empty return keeps the caller from reading a value that is not there.
optional<BadgeChange> accepted(const Result<BadgeChange>& r) {
    if (r) return *r;
    ADD_FAILURE() << r.error();
    return nullopt;
}

TEST(BadgeState, TitleWithoutCountInTheBackgroundKeepsTheCount) {
    BadgeState s;
    EXPECT_EQ(s.sync_from_title("(4) Inbox", false), shows("4"));
    // The false says the window is in the background, where a title without a count does not clear
    // the 4. The title itself is still recorded, as last_title shows.
    EXPECT_EQ(s.sync_from_title("Inbox", false), nullopt);
    EXPECT_EQ(s.last_title(), "Inbox");
    // clear drops what the page set, not the title's count, so the 4 is shown again. Only the sync
    // in the foreground below brings the count to zero.
    EXPECT_EQ(s.clear(), shows("4"));
    EXPECT_EQ(s.sync_from_title("Inbox", true), kCleared);
    EXPECT_EQ(s.clear(), kCleared);
}

TEST(BadgeState, UnchangedCountLeavesTheBadgeButZeroClearsAgain) {
    BadgeState s;
    EXPECT_EQ(s.sync_from_title("Inbox", true), kCleared);
    // A zero in the foreground reports a clear each time, even when the badge is already clear; an
    // unchanged count above zero, as with the second 3 below, reports nothing.
    EXPECT_EQ(s.sync_from_title("Drafts", true), kCleared);
    EXPECT_EQ(s.sync_from_title("(3) Inbox", true), shows("3"));
    EXPECT_EQ(s.sync_from_title("(3) Inbox - read", true), nullopt);
    EXPECT_EQ(s.sync_from_title("(2) Inbox", false), shows("2"));
}

TEST(BadgeState, PageCountWinsUntilCleared) {
    BadgeState s;
    EXPECT_EQ(s.sync_from_title("(9) Mail", true), shows("9"));
    EXPECT_EQ(s.set_count(5), shows("5"));
    // set_count holds the badge, so the title changes from here on report nothing until clear,
    // which then shows the 9 of the latest title.
    EXPECT_EQ(s.sync_from_title("(11) Mail", true), nullopt);
    EXPECT_EQ(s.sync_from_title("Mail", true), nullopt);
    EXPECT_EQ(s.sync_from_title("(9) Mail", true), nullopt);
    EXPECT_EQ(s.clear(), shows("9"));
}

TEST(BadgeState, CountOutOfRangeGivesThePageBadgeUp) {
    // Zero, a negative number, one above the limit and no count at all must act alike: each
    // releases the badge back to the title's 9.
    for (optional<std::int64_t> count : {optional<std::int64_t>(0), optional<std::int64_t>(-3),
                                         optional<std::int64_t>(100000), optional<std::int64_t>()}) {
        BadgeState s;
        (void)s.sync_from_title("(9) Mail", true);
        EXPECT_EQ(s.set_count(5), shows("5"));
        EXPECT_EQ(s.set_count(count), shows("9"));
        EXPECT_EQ(s.sync_from_title("(2) Mail", true), shows("2"));  // no longer held, and the 5 is gone
        // The page's own count restarts at 1, and the title's 2 is larger, so 2 is shown. Had the
        // 5 been kept, this would show 6.
        EXPECT_EQ(s.increment(), shows("2"));
    }
}

TEST(BadgeState, Increment) {
    BadgeState s;
    EXPECT_EQ(s.increment(), shows("1"));
    EXPECT_EQ(s.increment(), shows("2"));
    EXPECT_EQ(s.increment(), shows("3"));

    BadgeState t;
    (void)t.sync_from_title("(5) Inbox", true);
    // The badge shows the larger of the title's count and the page's own, not their sum. Five
    // increments bring the page's count from 1 to 5, so the title's 5 stays; the sixth makes it 6.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t.increment(), shows("5")) << i;
    EXPECT_EQ(t.increment(), shows("6"));
    // The title's count falls below the page's: the larger one stays.
    EXPECT_EQ(t.sync_from_title("(1) Inbox", true), shows("6"));
}

TEST(BadgeState, IncrementStopsAtTheLargestCount) {
    BadgeState s;
    EXPECT_EQ(s.set_count(99999), shows("99999"));
    // The badge is held by set_count, so there is no change to report. Once released, the title's
    // 99999 is already the largest count, and an increment must not go past it to 100000, which
    // has no text.
    EXPECT_EQ(s.increment(), nullopt);
    (void)s.clear();
    (void)s.sync_from_title("(99999) Inbox", true);
    EXPECT_EQ(s.increment(), shows("99999"));
}

TEST(BadgeState, IncrementWhilePageBadgeHeldChangesNothing) {
    BadgeState s;
    EXPECT_EQ(s.set_count(5), shows("5"));
    EXPECT_EQ(s.increment(), nullopt);
    // A label takes over from the count directly, without a clear between, and holds the badge
    // against increments in the same way.
    EXPECT_EQ(accepted(s.set_label("new")), shows("new"));
    EXPECT_EQ(s.increment(), nullopt);
}

TEST(BadgeState, Labels) {
    struct Case {
        const char* name;
        optional<string> label;
        optional<BadgeChange> change;  // none: the error
    };
    // The limit counts characters, not bytes, and applies after trimming: sixteen two-byte
    // characters are 32 bytes and pass, as do sixteen with spaces around them. A label that is
    // absent, empty or only spaces gives the badge back to the title's 3.
    const std::vector<Case> cases{
        {"bullet between spaces", " \u2022 ", shows("\u2022")},
        {"no-break spaces trimmed", "\u00A0new\u3000", shows("new")},
        {"16 characters", string(16, 'x'), shows(string(16, 'x'))},
        {"16 two-byte characters", "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                                   "\u00E9\u00E9\u00E9",
         shows("\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9")},
        {"16 after trimming", "  " + string(16, 'x') + "  ", shows(string(16, 'x'))},
        {"17 characters", string(17, 'x'), nullopt},
        {"only spaces", "   ", shows("3")},
        {"empty", "", shows("3")},
        {"none", nullopt, shows("3")},
    };
    for (const Case& c : cases) {
        // Every case starts from a title count of 3, which makes a badge that fell back to the
        // title recognisable.
        BadgeState s;
        (void)s.sync_from_title("(3) Inbox", true);
        auto r = s.set_label(c.label);
        if (!c.change) {
            ASSERT_FALSE(r.ok()) << c.name;
            EXPECT_EQ(r.error(), "Badge label must be 16 characters or fewer") << c.name;
            continue;
        }
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
        EXPECT_EQ(*r, *c.change) << c.name;
        // A label holds the badge against title changes; no label does not.
        bool held = c.change->label != "3";
        // A new title count tells the two states apart: a held badge reports no change, a released
        // one moves on to 4.
        EXPECT_EQ(s.sync_from_title("(4) Inbox", true), held ? nullopt : optional(shows("4"))) << c.name;
    }
}

TEST(BadgeState, TooLongLabelLeavesTheBadge) {
    BadgeState held;
    EXPECT_EQ(accepted(held.set_label("Hi")), shows("Hi"));
    // A refused label must neither replace "Hi" nor release the badge, which the following title
    // change checks.
    EXPECT_FALSE(held.set_label(string(17, 'x')).ok());
    EXPECT_EQ(held.sync_from_title("(4) Inbox", true), nullopt);  // "Hi" still in force

    BadgeState free;
    (void)free.sync_from_title("(2) Inbox", true);
    EXPECT_FALSE(free.set_label(string(17, 'x')).ok());
    EXPECT_EQ(free.sync_from_title("(4) Inbox", true), shows("4"));  // still following the title
}

TEST(BadgeState, TooLongLabelStillResetsThePageCount) {
    BadgeState s;
    for (int i = 0; i < 3; ++i) (void)s.increment();
    // The refusal keeps what holds the badge but still sets the page's count back to zero. After
    // three increments the next one therefore gives 1, not 4.
    EXPECT_FALSE(s.set_label(string(17, 'x')).ok());
    EXPECT_EQ(s.increment(), shows("1"));
}

}  // namespace
}  // namespace vyre::notify
