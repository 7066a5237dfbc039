// alarms: each extension's schedule, fired from the host's one timer in
// every page of the extension once its background page has loaded.
#include <chrono>
#include <cmath>
#include <map>

#include "app/extensions/alarm_schedule.h"
#include "app/extensions/api_groups.h"

namespace vyre::extensions {

using nlohmann::json;

namespace {

// Managed state: the schedules, by extension id, for this run only.
struct Alarms {
    std::map<std::string, AlarmSchedule> schedules;
    // The timer started last, for the time it was started for; an earlier
    // one that fires finds another token and does nothing.
    std::uint64_t token = 0;
    // Empty when no timer is being waited for.
    std::optional<double> armed_for;
};

double now_ms() {
    using namespace std::chrono;
    // The system clock, not a steady one, because alarms are kept as times since the epoch.
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

json alarm_json(const Alarm& alarm) {
    json out = {{"name", alarm.name}, {"scheduledTime", alarm.scheduled_time}};
    if (alarm.period_minutes) out["periodInMinutes"] = *alarm.period_minutes;
    return out;
}

void arm(ExtensionHost& host, const std::shared_ptr<Alarms>& alarms);

// Takes the due alarms out of each schedule, queues their events and then starts the timer for
// what is left.
void fire_due(ExtensionHost& host, const std::shared_ptr<Alarms>& alarms) {
    double now = now_ms();
    for (auto& entry : alarms->schedules) {
        const std::string& id = entry.first;
        for (const Alarm& alarm : entry.second.take_due(now)) {
            json event = {{"type", "alarm"}, {"alarm", alarm_json(alarm)}};
            // The callback may run after this loop has ended, so it holds its own copies of the id
            // and the event. The last argument keeps the event to the extension's pages, away from
            // content scripts.
            host.when_background_ready(id, [&host, id, event] { broadcast_event(host, id, event, false); });
        }
    }
    arm(host, alarms);
}

// Starts the timer for the earliest alarm of all, unless one runs for it.
void arm(ExtensionHost& host, const std::shared_ptr<Alarms>& alarms) {
    std::optional<double> next;
    for (const auto& [_, schedule] : alarms->schedules)
        if (auto t = schedule.next_time(); t && (!next || *t < *next)) next = t;
    // Equal times mean the running timer still fits; two empty values mean there is nothing to
    // wait for.
    if (next == alarms->armed_for) return;
    alarms->armed_for = next;
    // Raised even when no alarm is left, so that a timer still running finds its token outdated
    // after the last alarm is cleared.
    std::uint64_t token = ++alarms->token;
    if (!next) return;
    // Rounded up so that the timer does not wake a fraction of a millisecond early and find
    // nothing due: 500.2 becomes 501. A time already past gives 0.
    auto wait = std::chrono::milliseconds(static_cast<long long>(std::ceil(std::max(0.0, *next - now_ms()))));
    // The weak pointer keeps a waiting timer from holding the state alive.
    host.timer().start(wait, [&host, token, weak = std::weak_ptr<Alarms>(alarms)] {
        auto alarms = weak.lock();
        if (!alarms || alarms->token != token) return;
        // Cleared before firing. Otherwise arm could find the same earliest time still recorded
        // and return without starting a timer.
        alarms->armed_for.reset();
        fire_due(host, alarms);
    });
}

// Missing and null members stay unset, and info that is no object gives an empty request, which
// plan_alarm then refuses for naming no time. A member of another type is an error that names it.
Result<AlarmRequest> alarm_request(const json& info) {
    AlarmRequest request;
    if (!info.is_object()) return request;
    const std::pair<const char*, std::optional<double>*> fields[] = {
        {"when", &request.when}, {"delayInMinutes", &request.delay_minutes}, {"periodInMinutes", &request.period_minutes}};
    for (auto [key, target] : fields) {
        auto found = info.find(key);
        if (found == info.end() || found->is_null()) continue;
        if (!found->is_number()) return fail(std::string("alarms.create: ") + key + " must be a number");
        *target = found->get<double>();
    }
    return request;
}

}  // namespace

bool alarms_api(ApiCall& call) {
    if (!call.api.starts_with("alarms.")) return false;
    auto alarms = call.host.app().ensure_state<Alarms>();
    // The first alarms call of an extension creates its empty schedule.
    AlarmSchedule& schedule = alarms->schedules[call.sender.id];
    // Alarms created without a name share the empty name, so a later one replaces the earlier.
    std::string name = text_member(call.args, "name");
    if (call.api == "alarms.create") {
        auto request = alarm_request(call.args.value("info", json()));
        auto alarm = request ? plan_alarm(name, *request, now_ms()) : Result<Alarm>(fail(request.error()));
        if (!alarm) {
            call.fail(alarm.error());
            return true;
        }
        schedule.set(std::move(*alarm));
        // The new alarm may be the earliest, or may have replaced the one the timer was started
        // for.
        arm(call.host, alarms);
        call.ok();
    } else if (call.api == "alarms.get") {
        auto alarm = schedule.get(name);
        call.ok(alarm ? alarm_json(*alarm) : json());
    } else if (call.api == "alarms.getAll") {
        json out = json::array();
        for (const Alarm& alarm : schedule.all()) out.push_back(alarm_json(alarm));
        call.ok(std::move(out));
    } else if (call.api == "alarms.clear" || call.api == "alarms.clearAll") {
        bool cleared = call.api == "alarms.clear" ? schedule.clear(name) : schedule.clear_all();
        // Removing the earliest alarm moves the timer to the next one, or voids it when none is
        // left.
        arm(call.host, alarms);
        call.ok(cleared);
    } else {
        call.fail("The extension API has no " + call.api);
    }
    return true;
}

}  // namespace vyre::extensions
