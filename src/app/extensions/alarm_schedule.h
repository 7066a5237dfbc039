// The alarms of one extension as plain data: when each fires next and what
// it repeats. Times are milliseconds since the epoch, as scripts read them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace vyre::extensions {

// Nothing fires sooner than this after it is asked for, nor repeats more
// often: a zero or negative period would spin the main loop.
inline constexpr double kShortestAlarmMs = 1000;

struct Alarm {
    std::string name;
    double scheduled_time = 0;
    std::optional<double> period_minutes;

    bool operator==(const Alarm&) const = default;
};

// What alarms.create was given.
struct AlarmRequest {
    std::optional<double> when, delay_minutes, period_minutes;
};

// The alarm `request` makes at `now`; an error for one that names no time,
// or both a time and a delay.
Result<Alarm> plan_alarm(std::string name, const AlarmRequest& request, double now);

class AlarmSchedule {
public:
    // Replaces an alarm of the same name.
    void set(Alarm alarm);
    // Whether there was one.
    bool clear(const std::string& name);
    // Whether there was any.
    bool clear_all();
    std::optional<Alarm> get(const std::string& name) const;
    std::vector<Alarm> all() const;
    bool empty() const { return alarms_.empty(); }
    std::optional<double> next_time() const;

    // The alarms due at `now`, as they were scheduled; a repeating one moves
    // on to its first time after `now` (missed repeats fire once), the rest
    // are gone.
    std::vector<Alarm> take_due(double now);

private:
    std::map<std::string, Alarm> alarms_;
};

}  // namespace vyre::extensions
