/*
 * Turns a script's request into an alarm with an absolute time, then keeps such alarms by name and
 * hands out those that are due. Nothing here runs a timer: the owner asks next_time when to wake,
 * calls take_due then, and asks again, since repeating alarms have moved on. The clock is passed
 * in as `now`, so results depend on the arguments and the stored alarms alone.
 */
#include "app/extensions/alarm_schedule.h"

#include <algorithm>
#include <cmath>

namespace vyre::extensions {

namespace {

constexpr double kMinuteMs = 60000;

bool usable(const std::optional<double>& value) { return value && std::isfinite(*value); }

}  // namespace

Result<Alarm> plan_alarm(std::string name, const AlarmRequest& request, double now) {
    if (request.when && request.delay_minutes) return fail("Cannot set both when and delayInMinutes");
    // Checked before any arithmetic, because a NaN or infinite time would make the later
    // comparisons and sums meaningless.
    for (const auto* value : {&request.when, &request.delay_minutes, &request.period_minutes})
        if (*value && !usable(*value)) return fail("An alarm's times must be finite numbers");
    Alarm alarm{std::move(name), 0, std::nullopt};
    // The floor is 1000 / 60000, about 0.017 minutes. take_due divides by the period and relies on
    // it being above zero.
    if (request.period_minutes) alarm.period_minutes = std::max(*request.period_minutes, kShortestAlarmMs / kMinuteMs);
    if (request.when) alarm.scheduled_time = *request.when;
    else if (request.delay_minutes) alarm.scheduled_time = now + *request.delay_minutes * kMinuteMs;
    else if (alarm.period_minutes) alarm.scheduled_time = now + *alarm.period_minutes * kMinuteMs;
    else return fail("An alarm needs when, delayInMinutes or periodInMinutes");
    // A `when` in the past or a tiny delay is moved to one second from now.
    alarm.scheduled_time = std::max(alarm.scheduled_time, now + kShortestAlarmMs);
    return alarm;
}

void AlarmSchedule::set(Alarm alarm) {
    // The key is a copy, so the stored alarm keeps its own name.
    std::string name = alarm.name;
    alarms_.insert_or_assign(std::move(name), std::move(alarm));
}

bool AlarmSchedule::clear(const std::string& name) { return alarms_.erase(name) > 0; }

bool AlarmSchedule::clear_all() {
    bool any = !alarms_.empty();
    alarms_.clear();
    return any;
}

std::optional<Alarm> AlarmSchedule::get(const std::string& name) const {
    auto found = alarms_.find(name);
    if (found == alarms_.end()) return std::nullopt;
    return found->second;
}

std::vector<Alarm> AlarmSchedule::all() const {
    std::vector<Alarm> out;
    for (const auto& [_, alarm] : alarms_) out.push_back(alarm);
    return out;
}

std::optional<double> AlarmSchedule::next_time() const {
    std::optional<double> next;
    for (const auto& [_, alarm] : alarms_)
        if (!next || alarm.scheduled_time < *next) next = alarm.scheduled_time;
    return next;
}

std::vector<Alarm> AlarmSchedule::take_due(double now) {
    std::vector<Alarm> due;
    for (auto it = alarms_.begin(); it != alarms_.end();) {
        Alarm& alarm = it->second;
        if (alarm.scheduled_time > now) {
            ++it;
            continue;
        }
        // Copied before the time moves on, so the caller sees the time it was due.
        due.push_back(alarm);
        if (!alarm.period_minutes) {
            it = alarms_.erase(it);
            continue;
        }
        double period = *alarm.period_minutes * kMinuteMs;
        // Counts the periods needed to pass `now`. Due at 1000 with a period of 60000 and now
        // 130000: floor(2.15) + 1 = 3, so the next time is 181000. An alarm due exactly now moves
        // by one period.
        double missed = std::floor((now - alarm.scheduled_time) / period) + 1;
        alarm.scheduled_time += missed * period;
        ++it;
    }
    // The map is in name order, while callers get the earliest alarm first.
    std::sort(due.begin(), due.end(), [](const Alarm& a, const Alarm& b) { return a.scheduled_time < b.scheduled_time; });
    return due;
}

}  // namespace vyre::extensions
