// The alarm schedule: when an alarm first fires, where a repeating one goes
// after, and what clearing leaves.
#include <gtest/gtest.h>

#include <limits>

#include "app/extensions/alarm_schedule.h"

namespace vyre::extensions {
namespace {

// The present moment in milliseconds, handed to each call that needs it, so results do not depend
// on the machine's clock.
constexpr double kNow = 1'000'000'000;
// Delays and periods are given in minutes but scheduled times in milliseconds; this converts
// between them.
constexpr double kMinute = 60000;

TEST(AlarmPlan, FirstTimeAndPeriodFromWhatWasAsked) {
    struct Case {
        const char* what;
        // Its three values are the time in milliseconds, the delay in minutes and the period in
        // minutes, each of which may be absent.
        AlarmRequest request;
        double scheduled;
        std::optional<double> period;
    };
    // Nothing is scheduled sooner than 1000 ms from now, and no period is shorter than 1/60
    // minute. A delay of 0.001 minutes is 60 ms and is raised to 1000, while 0.05 minutes is 3000
    // ms and stays. The period's floor is applied separately: a period of 0 with a delay of 1
    // still starts after a full minute.
    const Case cases[] = {
        {"a time", {kNow + 5 * kMinute, {}, {}}, kNow + 5 * kMinute, {}},
        {"a delay", {{}, 2.5, {}}, kNow + 2.5 * kMinute, {}},
        {"a delay and a period", {{}, 1, 3}, kNow + kMinute, 3},
        {"a period alone starts one period on", {{}, {}, 2}, kNow + 2 * kMinute, 2},
        {"a time and a period", {kNow + kMinute, {}, 10}, kNow + kMinute, 10},
        {"a past time fires soon", {kNow - kMinute, {}, {}}, kNow + 1000, {}},
        {"a zero delay waits the shortest time", {{}, 0, {}}, kNow + 1000, {}},
        {"a negative delay too", {{}, -4, {}}, kNow + 1000, {}},
        {"a short delay too", {{}, 0.001, {}}, kNow + 1000, {}},
        {"a delay just above the floor stays", {{}, 0.05, {}}, kNow + 3000, {}},
        {"a zero period repeats each second", {{}, 1, 0}, kNow + kMinute, 1.0 / 60},
        {"a period alone below the floor", {{}, {}, 0.001}, kNow + 1000, 1.0 / 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto alarm = plan_alarm("a", c.request, kNow);
        ASSERT_TRUE(alarm) << alarm.error();
        EXPECT_EQ(alarm->name, "a");
        EXPECT_DOUBLE_EQ(alarm->scheduled_time, c.scheduled);
        // Presence is compared first, so that the next line does not read a period that is absent.
        ASSERT_EQ(alarm->period_minutes.has_value(), c.period.has_value());
        if (c.period) EXPECT_DOUBLE_EQ(*alarm->period_minutes, *c.period);
    }
}

TEST(AlarmPlan, RefusesWhatNamesNoTimeOrTwo) {
    // A time and a delay exclude each other, and an empty request gives nothing to start from.
    // Infinity and NaN are refused, not clamped like short delays, and an endless period is
    // refused even when the delay is valid.
    const std::pair<const char*, AlarmRequest> cases[] = {
        {"nothing", {}},
        {"a time and a delay", {kNow, 1, {}}},
        {"an endless delay", {{}, std::numeric_limits<double>::infinity(), {}}},
        {"no number", {std::numeric_limits<double>::quiet_NaN(), {}, {}}},
        {"an endless period", {{}, 1, std::numeric_limits<double>::infinity()}},
    };
    for (const auto& [what, request] : cases) EXPECT_FALSE(plan_alarm("a", request, kNow)) << what;
}

TEST(AlarmScheduleFiring, DueAlarmsFireAndRepeatingOnesMoveOn) {
    AlarmSchedule s;
    s.set({"once", kNow + 1000, {}});
    s.set({"every minute", kNow + 2000, 1});
    s.set({"later", kNow + 10 * kMinute, {}});
    EXPECT_EQ(s.next_time(), kNow + 1000);

    EXPECT_TRUE(s.take_due(kNow + 999).empty()) << "nothing is due before its time";
    // An alarm due exactly at the given moment counts as due, which is why "every minute" comes
    // along with "once".
    auto due = s.take_due(kNow + 2000);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0], (Alarm{"once", kNow + 1000, {}})) << "as scheduled, the earliest first";
    EXPECT_EQ(due[1], (Alarm{"every minute", kNow + 2000, 1}));
    EXPECT_FALSE(s.get("once")) << "a one-off alarm is gone once fired";
    // The copy handed out keeps the time it fired for, while the schedule already holds the next
    // one, a minute later.
    EXPECT_EQ(s.get("every minute"), (Alarm{"every minute", kNow + 2000 + kMinute, 1}));
    EXPECT_EQ(s.next_time(), kNow + 2000 + kMinute);

    // Late by three and a half periods (a machine that slept): one firing,
    // then on to the next period after now, in step with the first time.
    due = s.take_due(kNow + 2000 + 3.5 * kMinute);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].scheduled_time, kNow + 2000 + kMinute);
    // Steps count from the scheduled time, not from now. The alarm was due at 1 minute past its
    // first time, and now is 3.5 minutes past it, so the turns at 2 and 3 are skipped and the next
    // is at 4.
    EXPECT_EQ(s.get("every minute")->scheduled_time, kNow + 2000 + 4 * kMinute);
    EXPECT_EQ(s.all().size(), 2u);
}

TEST(AlarmScheduleFiring, ARepeatDueExactlyNowMovesAWholePeriod) {
    AlarmSchedule s;
    s.set({"tick", kNow, 1});
    ASSERT_EQ(s.take_due(kNow).size(), 1u);
    // The next time must lie strictly after now; if it stayed at kNow, the same alarm would be due
    // again at once.
    EXPECT_EQ(s.get("tick")->scheduled_time, kNow + kMinute);
}

TEST(AlarmScheduleClearing, ClearTellsWhetherThereWasOneAndSetReplaces) {
    AlarmSchedule s;
    s.set({"a", kNow + 1000, {}});
    s.set({"a", kNow + 5000, 2});
    ASSERT_EQ(s.all().size(), 1u) << "a second alarm of the same name replaces the first";
    EXPECT_EQ(s.get("a"), (Alarm{"a", kNow + 5000, 2}));
    // The empty string is an ordinary name, and this alarm exists beside "a".
    s.set({"", kNow + 3000, {}});
    EXPECT_EQ(s.next_time(), kNow + 3000);

    EXPECT_FALSE(s.clear("b"));
    EXPECT_TRUE(s.clear("a"));
    EXPECT_FALSE(s.clear("a"));
    EXPECT_EQ(s.all(), std::vector<Alarm>({{"", kNow + 3000, {}}}));
    EXPECT_TRUE(s.clear_all());
    // Like clear, clear_all tells whether there was anything to remove, so a second call gives
    // false.
    EXPECT_FALSE(s.clear_all());
    EXPECT_TRUE(s.empty());
    EXPECT_FALSE(s.next_time());
    EXPECT_TRUE(s.take_due(kNow + 10 * kMinute).empty()) << "a cleared alarm never fires";
}

}  // namespace
}  // namespace vyre::extensions
