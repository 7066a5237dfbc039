// Notification rules without a server: ids, the command's arguments, the
// identifier that routes a click back, and suppression across windows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/notification/notification_rules.h"

namespace vyre::notify {
namespace {

using nlohmann::json;
using std::nullopt;
using std::optional;
using std::string;
using namespace std::chrono_literals;

// Both texts are compared in full with what the validator returns, so rewording a message there
// means rewording it here.
const string kLength = "Notification id must be 1-64 characters";
const string kChars = "Notification id must be alphanumeric, '-' or '_'";

// One comparison per row covers both outcomes: an accepted id becomes nullopt and a refused one
// its message, so a wrong reason fails the test as surely as a wrong verdict.
TEST(NotificationId, Validation) {
    struct Case {
        string id;
        optional<string> error;
    };
    // The length limit is probed on both sides, 64 accepted and 65 refused. The last row passes a
    // count of 3 to the string constructor; without it the literal would end at its embedded NUL
    // and leave "a", which is a valid id.
    const std::vector<Case> cases{
        {"vyre-12-k3j9x0ab", nullopt},
        {"A_z-09", nullopt},
        {string(64, 'a'), nullopt},
        {string(65, 'a'), kLength},
        {"", kLength},
        {string(64, 'a') + ".", kLength},  // the length is checked before the characters
        {"a.b", kChars},
        {"a b", kChars},
        {"caf\xC3\xA9", kChars},
        {"a|b", kChars},
        {string("a\0b", 3), kChars},
    };
    for (const Case& c : cases) {
        auto r = validate_notification_id(c.id);
        EXPECT_EQ(r ? nullopt : optional<string>(r.error()), c.error) << c.id;
    }
}

// Arguments come as an object read by key or as an array read by position: id, title, body, icon,
// silent. Only silent may be left out, and it then counts as false; icon must be present even when
// it is an empty string.
TEST(NotificationParams, Parsing) {
    struct Case {
        const char* name;
        json params;
        optional<NotificationParams> expected;
        string error;
    };
    const NotificationParams full{"n1", "Hi", "there", "icon.png", true};
    const NotificationParams loud{"n1", "Hi", "there", "", false};
    // The json library turns a brace list of pairs that start with a string into an object, so the
    // sequences are built with json::array. A null silent in an object counts as left out, but 1
    // and "yes" are not converted to a boolean.
    const std::vector<Case> cases{
        {"object", {{"id", "n1"}, {"title", "Hi"}, {"body", "there"}, {"icon", "icon.png"}, {"silent", true}}, full, ""},
        {"object without silent", {{"id", "n1"}, {"title", "Hi"}, {"body", "there"}, {"icon", ""}}, loud, ""},
        {"null silent",
         {{"id", "n1"}, {"title", "Hi"}, {"body", "there"}, {"icon", ""}, {"silent", nullptr}},
         loud,
         ""},
        {"unknown keys ignored",
         {{"tag", 3}, {"id", "n1"}, {"title", "Hi"}, {"body", "there"}, {"icon", ""}, {"data", {1, 2}}},
         loud,
         ""},
        {"array of five", json::array({"n1", "Hi", "there", "icon.png", true}), full, ""},
        {"array of four", json::array({"n1", "Hi", "there", ""}), loud, ""},
        {"array of six", json::array({"n1", "Hi", "there", "", false, "x"}), nullopt,
         "expected a sequence of at most five values"},
        {"array of three", json::array({"n1", "Hi", "there"}), nullopt, "missing field `icon`"},
        {"missing title", {{"id", "n1"}, {"body", "there"}, {"icon", ""}}, nullopt, "missing field `title`"},
        {"number title", {{"id", "n1"}, {"title", 7}, {"body", "there"}, {"icon", ""}}, nullopt,
         "invalid type for `title`, expected a string"},
        {"null icon", {{"id", "n1"}, {"title", "Hi"}, {"body", "there"}, {"icon", nullptr}}, nullopt,
         "invalid type for `icon`, expected a string"},
        {"number id in array", json::array({1, "Hi", "there", ""}), nullopt,
         "invalid type for `id`, expected a string"},
        {"text silent", {{"id", "n1"}, {"title", "Hi"}, {"body", "there"}, {"icon", ""}, {"silent", "yes"}}, nullopt,
         "invalid type for `silent`, expected a boolean"},
        {"number silent", json::array({"n1", "Hi", "there", "", 1}), nullopt,
         "invalid type for `silent`, expected a boolean"},
        {"text", "n1", nullopt, "expected a map or a sequence of five values"},
    };
    for (const Case& c : cases) {
        auto r = parse_notification_params(c.params);
        if (c.expected) {
            // ASSERT leaves the test at this point, because the next line dereferences r and a
            // failed result has no parameters to compare.
            ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
            EXPECT_EQ(*r, *c.expected) << c.name;
        } else {
            ASSERT_FALSE(r.ok()) << c.name;
            EXPECT_EQ(r.error(), c.error) << c.name;
        }
    }
}

TEST(NotificationIdentifier, BuildAndSplit) {
    EXPECT_EQ(native_identifier("vyre", "vyre-1-abc"), "vyre|vyre-1-abc");
    using Parts = std::pair<string, string>;
    // The round trip works because a valid id cannot contain the bar, so the first bar is the one
    // that native_identifier put in.
    EXPECT_EQ(split_native_identifier(native_identifier("vyre-2", "n_1")), Parts("vyre-2", "n_1"));

    struct Case {
        const char* identifier;
        optional<std::pair<string, string>> expected;
    };
    // The id after the bar goes through the same rules as above, so "vyre|" fails on its empty id
    // and "vyre|a.b" on the dot. The label is not checked: "|abc" yields an empty one.
    const std::vector<Case> cases{
        {"vyre|abc", Parts("vyre", "abc")},
        {"|abc", Parts("", "abc")},
        {"vyre-2|a|b", nullopt},  // split at the first bar: the id "a|b" is not valid
        {"vyre|", nullopt},
        {"vyre|a.b", nullopt},
        {"vyre", nullopt},
        {"", nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(split_native_identifier(c.identifier), c.expected) << c.identifier;
}

// The && makes the script do nothing on a page that has not defined the function. The id stands
// unescaped between single quotes, which relies on the id rules: they admit neither a quote nor a
// backslash.
TEST(NotificationIdentifier, ClickScript) {
    EXPECT_EQ(notification_click_script("vyre-3-x_Y"),
              "window.__vyreNotificationClick && window.__vyreNotificationClick('vyre-3-x_Y')");
}

// The clock is a lambda that reads now, so a test moves time by assigning to it and never sleeps.
// GoogleTest builds a new fixture for each test, so no recorded entry carries over.
class NotificationSuppression : public ::testing::Test {
protected:
    std::chrono::steady_clock::time_point t0{std::chrono::hours(1)};
    // Members are initialised in the order of declaration: now copies t0, and recent reads now
    // through its clock, so the three must stay in this order.
    std::chrono::steady_clock::time_point now = t0;
    RecentNotifications recent{[this] { return now; }};

    // False means the message is to be shown and has been recorded; true means another window
    // raised the same one less than a second ago.
    bool raise(const string& label, const string& title = "Mail", const string& body = "1 new") {
        return recent.suppress_or_record(title, body, label);
    }
};

TEST_F(NotificationSuppression, OtherWindowWithinOneSecond) {
    EXPECT_FALSE(raise("vyre"));
    now = t0 + 999ms;
    EXPECT_TRUE(raise("vyre-2"));
    // This call also records a second entry for the window, at 999 ms, which the next step has to
    // outlive.
    EXPECT_FALSE(raise("vyre"));  // the same window is never suppressed
    // At 1999 ms the two entries are 1999 ms and exactly 1000 ms old.
    now = t0 + 999ms + 1s;
    EXPECT_FALSE(raise("vyre-2"));  // both of the first window's entries have expired
}

// The limit is exclusive: an entry suppresses at an age of 999 ms, as in the test before, and no
// longer at 1000 ms.
TEST_F(NotificationSuppression, OneSecondOldHasExpired) {
    EXPECT_FALSE(raise("vyre"));
    now = t0 + 1s;
    EXPECT_FALSE(raise("vyre-2"));
}

TEST_F(NotificationSuppression, OnlyTheSameTitleAndBody) {
    EXPECT_FALSE(raise("vyre", "Mail", "1 new"));
    EXPECT_FALSE(raise("vyre-2", "Mail", "2 new"));
    EXPECT_FALSE(raise("vyre-2", "Chat", "1 new"));
    EXPECT_TRUE(raise("vyre-2", "Mail", "1 new"));
    // A unit separator in the text cannot make two messages one.
    EXPECT_FALSE(raise("vyre", "a\x1F" "b", "c"));
    // Joined with the separator, both messages would read a, 1F, b, 1F, c and look equal, so title
    // and body must be compared apart. The literals are split because b and c are hex digits and
    // would be taken into the \x escape.
    EXPECT_FALSE(raise("vyre-2", "a", "b\x1F" "c"));
}

// If suppressed attempts were recorded, windows that keep repeating a message could hide it far
// longer than one second.
TEST_F(NotificationSuppression, SuppressedIsNotRecorded) {
    EXPECT_FALSE(raise("vyre"));
    now = t0 + 900ms;
    EXPECT_TRUE(raise("vyre-2"));
    now = t0 + 1s;  // had vyre-2 been recorded at 900 ms, it would suppress vyre-3 now
    EXPECT_FALSE(raise("vyre-3"));
}

// The clock stands still, so entries leave by count alone. The list holds 64, m0 to m63; adding
// m64 pushes out m0 and nothing more, which is why m1 still suppresses and m0 does not. The first
// try with m0 is suppressed and so takes up no place.
TEST_F(NotificationSuppression, FullListEvictsTheOldest) {
    for (int i = 0; i < 64; ++i) EXPECT_FALSE(raise("vyre", "m" + std::to_string(i)));
    EXPECT_TRUE(raise("vyre-2", "m0"));
    EXPECT_FALSE(raise("vyre", "m64"));
    EXPECT_TRUE(raise("vyre-2", "m1"));
    EXPECT_FALSE(raise("vyre-2", "m0"));
}

// An entry's age may come out negative, here minus ten seconds, and that must not be taken for
// expired.
TEST_F(NotificationSuppression, FutureEntriesCountAsNew) {
    now = t0 + 10s;
    EXPECT_FALSE(raise("vyre"));
    now = t0;  // the entry lies ten seconds ahead
    EXPECT_TRUE(raise("vyre-2"));
}

// Looking for an entry and recording a new one must be a single step under concurrency. Were they
// separate, two threads could both find nothing and both show the message.
TEST_F(NotificationSuppression, ManyWindowsAtOnceShowOne) {
    std::atomic<int> shown = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // The labels must differ, since a window never suppresses itself and one shared label
            // would give eight shown messages.
            if (!raise("vyre-" + std::to_string(i))) ++shown;
        });
    // Joining comes before the count is read and before the vector goes away; destroying a thread
    // that is still joinable ends the program.
    for (auto& t : threads) t.join();
    EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace vyre::notify
