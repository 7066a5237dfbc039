// Page-command benchmark: the round trip of a command that does nothing, from
// the page to native code and back, through the program's own channel and
// through the engine's script-message route in a minimal window, on the same
// local page in one run, reported as ratios program/reference.
//
//   vyre-bench-ipc [--rounds N] [--calls N] [--batch N] [--warmup-calls N] PROGRAM MINIMAL
//
// Needs an X display and a session bus (bench/run-ipc.sh provides both).

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vyre::bench;
using nlohmann::json;

// Highest ratio of program to reference aimed for, applied to the median and to the p99 alike.
constexpr double kTarget = 1.2;
// Affects only how soon the runner notices a report; the round trips are timed inside the page.
constexpr auto kPollEvery = 20ms;
// Covers a whole run from just before the spawn: start-up, page load, settling, warm-up and all
// timed calls. Much larger --calls values have to fit in it too.
constexpr auto kRunTimeout = 120s;
// Allowed for the configured site and answered from state the window keeps.
constexpr const char kCommand[] = "plugin:window|is_fullscreen";
// Reaches the page through its settings and the minimal window as an argument. Both must get the
// same name, or the page finds no route on the reference side.
constexpr const char kHandler[] = "vyreBench";

// `calls` is the total per run and `batch` how many of them share one timing: 10000 calls in
// batches of 100 give 100 samples. main makes sure the division leaves no remainder.
struct Settings {
    int rounds = 3;
    int calls = 10000;
    int batch = 1;
    int warmup_calls = 1000;
};

// One page for both sides: it takes the program's channel when it is there,
// else the reference's handler. Both answer `false`. The engine coarsens
// performance.now(), to 20 µs on a cross-origin isolated page (else 1 ms),
// so the page reports the smallest step it saw the clock take; with --batch
// it times runs of sequential calls instead of single ones.
std::string page(const Settings& s) {
    // Dumped JSON is also a valid script literal, so it is pasted into the page as it is. The page
    // therefore has to be built after the options are parsed.
    const json settings = {{"calls", s.calls},
                           {"batch", s.batch},
                           {"warmup", s.warmup_calls},
                           {"command", kCommand},
                           {"handler", kHandler}};
    // The route names in this script must equal the Side names set in main, since read_report
    // compares them. Warm-up calls and the one checked answer stay untimed. Times are sent in
    // milliseconds, one per batch, and a thrown error is reported in place of figures, so the
    // runner need not wait for its timeout.
    return R"(<!doctype html><html><head><meta charset="utf-8"><title>Page-command bench</title>
<style>body{font:16px sans-serif;margin:2em}</style></head><body>
<h1>Page-command bench</h1><p>This page times page commands and reports them to the runner.</p>
<script>
const settings = )" +
           settings.dump() + R"(;
const route = () => {
  const ipc = window.__VYRE_IPC__;
  if (ipc) return ['program', () => ipc.invoke(settings.command, {})];
  const handler = window.webkit?.messageHandlers?.[settings.handler];
  if (handler) return ['reference', () => handler.postMessage({cmd: settings.command, args: {}})];
  return [null, null];
};
const clockStep = () => {
  let step = Infinity, last = performance.now();
  for (let seen = 0; seen < 20;) {
    const now = performance.now();
    if (now !== last) { step = Math.min(step, now - last); last = now; ++seen; }
  }
  return step;
};
const report = (result) => fetch('/report', {method: 'POST', body: JSON.stringify(result)});
addEventListener('load', async () => {
  const [name, call] = route();
  if (!call) return report({error: 'the page found neither route'});
  try {
    const step = clockStep();
    // Let the window settle: the program shows its window once the page has loaded.
    await new Promise((resolve) => setTimeout(resolve, 300));
    for (let i = 0; i < settings.warmup; ++i) await call();
    const answer = await call();
    if (answer !== false) throw new Error('unexpected answer ' + JSON.stringify(answer));
    const batches = [];
    for (let b = 0; b < settings.calls / settings.batch; ++b) {
      const start = performance.now();
      for (let i = 0; i < settings.batch; ++i) await call();
      batches.push(performance.now() - start);
    }
    report({route: name, step, batches});
  } catch (error) {
    report({error: String(error)});
  }
});
</script></body></html>)";
}

// One run's figures, in microseconds.
struct Figures {
    double median_us = 0;
    double p99_us = 0;
    double step_us = 0;
};

// One contender: how to start it, and one figure per finished round in each vector.
struct Side {
    std::string name;
    std::vector<std::string> argv;
    std::vector<double> median_us;
    std::vector<double> p99_us;
};

// Nearest rank: the smallest value that at least `p` of all are not above.
double percentile(std::vector<double> v, double p) {
    // Works on its own copy, so the caller's order is kept. For p = 0.99, 10000 values give rank
    // 9900, index 9899; 10 values give ceil(9.9) = 10, simply the largest. The values must not be
    // empty, which read_report ensures by checking the batch count first.
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::max<std::size_t>(rank, 1) - 1];
}

std::optional<Figures> read_report(const std::string& text, const Side& side, const Settings& settings,
                                   std::string& failure) {
    // Exceptions are turned off, so malformed text comes back as a discarded value and becomes an
    // ordinary failure message.
    const json r = json::parse(text, nullptr, false);
    if (r.is_discarded() || !r.is_object()) {
        failure = "its page sent a report that is no JSON object";
        return std::nullopt;
    }
    // Looked at before the rest because an error report carries neither route nor batches.
    if (r.contains("error")) {
        failure = "its page failed: " + r["error"].dump();
        return std::nullopt;
    }
    // A report without batches yields an empty array, which the size check below rejects, as at
    // least one batch is expected.
    const auto batches = r.value("batches", json::array());
    // Comparing the route catches a run measured through the wrong channel, such as a program
    // window that offered only the script-message handler.
    if (r.value("route", "") != side.name || !batches.is_array() ||
        batches.size() != static_cast<std::size_t>(settings.calls / settings.batch) || !r["step"].is_number()) {
        failure = "its page sent an unexpected report";
        return std::nullopt;
    }
    std::vector<double> per_call;
    // Milliseconds per batch become microseconds per call: a batch of 100 calls taking 5 ms counts
    // as 50 µs. With batches above 1, the p99 is one of batch averages, in which a single slow
    // call is smoothed out.
    for (const auto& b : batches) per_call.push_back(b.get<double>() * 1000.0 / settings.batch);
    return Figures{median(per_call), percentile(per_call, 0.99), r["step"].get<double>() * 1000.0};
}

std::optional<Figures> run_once(const Side& side, const Settings& settings, PageServer& server, const fs::path& dir,
                                std::string& error) {
    // Comes before the spawn, so the server is armed before this side's page can report.
    server.arm();
    const auto start = Clock::now();
    auto pid = spawn(side.argv, dir, error);
    if (!pid) return std::nullopt;

    std::optional<std::string> report;
    // The `done` test also stores the report it finds. That is what read_report dereferences
    // below, and only when no failure was noted.
    const Waited waited = wait_for(*pid, {
        .every = kPollEvery,
        .done = [&] { return (report = server.report()).has_value(); },
        .late = [&] { return Clock::now() - start > kRunTimeout; },
        .late_failure = "its page did not report within " +
                        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kRunTimeout).count()) + " s",
        .before = "its page reported",
    });
    std::string failure = waited.failure;
    // A program that has already ended returns here, without going through stop.
    if (waited.exited) {
        error = side.name + ": " + failure + "; its output:\n" + tail(dir / "output.log", 20);
        return std::nullopt;
    }

    bool killed_stragglers = false;
    // Also reached after a timeout, so a program that never reported is stopped before the next
    // run starts.
    auto status = stop(*pid, killed_stragglers);
    std::optional<Figures> figures;
    if (failure.empty()) figures = read_report(*report, side, settings, failure);
    if (!figures) {
        error = side.name + ": " + failure + "; its output:\n" + tail(dir / "output.log", 20);
        return std::nullopt;
    }
    // Trouble while stopping does not discard the figures, which were complete by then.
    warn_on_stop(side.name, status, killed_stragglers);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    std::vector<std::string> programs;
    if (!Options({"PROGRAM MINIMAL"})
             .count("--rounds", settings.rounds, 1, 1000000)
             .count("--calls", settings.calls, 1, 1000000)
             .count("--batch", settings.batch, 1, 1000000)
             .count("--warmup-calls", settings.warmup_calls, 0, 1000000)
             .programs(programs, 2, 2)
             .parse(argc, argv))
        return 2;
    // With 10 calls in batches of 3 the page would run 4 batches, as its loop compares with 3.33,
    // while read_report would expect 3.
    if (settings.calls % settings.batch != 0) {
        std::fprintf(stderr, "--calls must be a multiple of --batch\n");
        return 2;
    }
    PageServer server(page(settings), true);
    if (!open_page(server, "bench/run-ipc.sh")) return 1;

    const auto made = make_run_root();
    if (!made) return 1;
    const fs::path root = *made;

    std::string error;
    Side sides[2];
    sides[0].name = "program";
    // Absolute paths still hold if the child starts in another folder than this one.
    sides[0].argv = {fs::absolute(programs[0]).string()};
    sides[1].name = "reference";
    sides[1].argv = {fs::absolute(programs[1]).string(), VYRE_BENCH_URL, kHandler};

    std::printf("page-command benchmark: %d rounds of %d calls (+%d warm-up) of %s, page %s\n", settings.rounds,
                settings.calls, settings.warmup_calls, kCommand, VYRE_BENCH_URL);
    std::fflush(stdout);
    double step_us = 0;
    for (int round = 0; round < settings.rounds; ++round) {
        // Alternate who goes first so neither always meets the colder caches.
        const int first = round % 2;
        Figures got[2];
        for (int k = 0; k < 2; ++k) {
            const int s = (first + k) % 2;
            const fs::path dir = root / (sides[s].name + "-" + std::to_string(round));
            auto r = run_once(sides[s], settings, server, dir, error);
            if (!r) {
                // The first failed run ends the benchmark and leaves the run folder in place, so
                // the logs can be read.
                std::fprintf(stderr, "failed: %s\nkept %s\n", error.c_str(), root.c_str());
                return 1;
            }
            got[s] = *r;
            // Keeps the coarsest clock step of all runs, the cautious figure to print beside the
            // results.
            step_us = std::max(step_us, r->step_us);
        }
        for (int s = 0; s < 2; ++s) {
            // Stored only once both sides have finished, so the vectors stay paired round by
            // round.
            sides[s].median_us.push_back(got[s].median_us);
            sides[s].p99_us.push_back(got[s].p99_us);
        }
        std::printf("round %2d: program %4.0f µs p99 %4.0f µs | reference %4.0f µs p99 %4.0f µs (%s first)\n",
                    round + 1, got[0].median_us, got[0].p99_us, got[1].median_us, got[1].p99_us,
                    sides[first].name.c_str());
        std::fflush(stdout);
    }
    std::error_code ec;
    fs::remove_all(root, ec);

    // Takes the median over rounds of each run's own figure, so one slow round has little weight:
    // 40, 42 and 90 µs give 42.
    print_ratio("round trip, median:", "program", median(sides[0].median_us), "reference", median(sides[1].median_us),
                "µs", at_most(kTarget));
    print_ratio("round trip, p99:   ", "program", median(sides[0].p99_us), "reference", median(sides[1].p99_us), "µs",
                at_most(kTarget));
    if (settings.batch == 1)
        std::printf("medians of %d rounds; each call timed alone, performance.now() steps by %g µs here\n",
                    settings.rounds, step_us);
    else
        std::printf(
            "medians of %d rounds; a call's time is its batch of %d sequential calls / %d, "
            "performance.now() steps by %g µs here\n",
            settings.rounds, settings.batch, settings.batch, step_us);
    // Reaching the end counts as success, whatever the ratios were.
    return 0;
}
