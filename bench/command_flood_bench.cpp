// Command-flood benchmark: a page sends 100,000 page commands as fast as the
// channel takes them. Every one must be answered, in the order sent; the
// program's memory after the flood is compared with its level after the
// first 1,000, and the main loop's longest stall during the flood with its
// longest while the page is idle, both measured in the same run.
//
//   vyre-bench-command-flood [--calls N] [--in-flight N] PROGRAM
//
// The stall is timed from outside: the runner pings the program's window
// with _NET_WM_PING, which GTK answers from its main loop, every 2 ms.
// Needs an X display and a session bus (bench/run-command-flood.sh provides both).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <nlohmann/json.hpp>
#include <sys/select.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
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

// Runs from just before the program is spawned until its page reports, so it has to cover
// start-up, both floods and the page's own four seconds of pauses.
constexpr auto kRunTimeout = 300s;
// Each call must answer false; the page counts any other value as wrong.
constexpr const char kCommand[] = "plugin:window|is_fullscreen";

// The page's marks come in a fixed order: idle, first, after-first, flooded, settled. Each is
// awaited, so no flood starts before its mark is answered. The first 1,000 calls are a flood of
// their own, which gives the memory level that the later ones are compared with.
std::string page(int calls, int in_flight) {
    const json settings = {{"calls", calls}, {"inFlight", in_flight}, {"command", kCommand}};
    // In the script, each answer either sends more calls or, when it is the last, resolves the
    // flood. With 1,000 in flight the first flood goes out in one burst; with 1 each call waits
    // for the answer before it. `last` carries over between floods, so call 1000 must follow 999,
    // while `lastAt` is cleared so that the time spent on the mark is not taken for a gap between
    // answers.
    return R"(<!doctype html><html><head><meta charset="utf-8"><title>Command flood</title></head><body>
<h1>Command flood</h1>
<script>
const settings = )" +
           settings.dump() + R"(;
const mark = (at) => fetch('/mark?' + at, {cache: 'no-store'});
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const stats = {answered: 0, outOfOrder: 0, wrong: 0, failed: 0, longestGapMs: 0};
let last = -1, lastAt = 0;
// Sends calls [from, to), keeping `inFlight` unanswered at most.
const flood = (from, to) => new Promise((resolve) => {
  let sent = from, done = from;
  const answered = (i, ok, value) => {
    const now = performance.now();
    if (lastAt) stats.longestGapMs = Math.max(stats.longestGapMs, now - lastAt);
    lastAt = now;
    if (i !== last + 1) ++stats.outOfOrder;
    last = i;
    if (!ok) ++stats.failed; else if (value !== false) ++stats.wrong;
    ++stats.answered;
    if (++done === to) resolve(); else pump();
  };
  const pump = () => {
    while (sent < to && sent - done < settings.inFlight) {
      const i = sent++;
      window.__VYRE_IPC__.invoke(settings.command, {}).then((v) => answered(i, true, v), () => answered(i, false));
    }
  };
  pump();
});
addEventListener('load', async () => {
  try {
    await pause(1000);
    await mark('idle');
    await pause(1000);
    await mark('first');
    await flood(0, 1000);
    lastAt = 0;
    await mark('after-first');
    const start = performance.now();
    await flood(1000, settings.calls);
    const seconds = (performance.now() - start) / 1000;
    await mark('flooded');
    await pause(2000);
    await mark('settled');
    fetch('/report', {method: 'POST', body: JSON.stringify({...stats, seconds})});
  } catch (error) {
    fetch('/report', {method: 'POST', body: JSON.stringify({error: String(error)})});
  }
});
</script></body></html>)";
}

std::optional<long> kib_field(const fs::path& file, const std::string& key) {
    // An unreadable file gives nothing, the same as a missing key. The key must start the line and
    // include its colon: "Pss:" then matches neither "SwapPss:" nor "Pss_Anon:". strtol skips the
    // padding and stops at the unit.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size(), key) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return std::nullopt;
}

// The program's own Pss, and its with its direct children's (the engine's
// helpers), in KiB.
std::pair<long, long> memory(pid_t program) {
    // Pss splits each shared page among the processes that map it, so adding up several processes
    // does not count shared pages twice.
    long own = kib_field(fs::path("/proc") / std::to_string(program) / "smaps_rollup", "Pss:").value_or(0);
    long all = own;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        // Entries of /proc that are not processes, or whose process has ended since the listing,
        // give no line here and are skipped.
        std::ifstream in(e.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // The command name stands in parentheses and may hold spaces or parentheses itself, so the
        // fields are read after the last one. In "42 (a) b) S 7 ..." that leaves " S 7 ...": state
        // S, parent 7.
        auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2 || parent != program) continue;
        all += kib_field(e.path() / "smaps_rollup", "Pss:").value_or(0);
    }
    return {own, all};
}

// Pings the window of `pid` from a thread of its own and keeps the longest
// answer of each phase.
class MainLoopProbe {
public:
    explicit MainLoopProbe(pid_t pid) : pid_(pid) {}
    ~MainLoopProbe() { stop(); }

    // To be called once: assigning over a thread that is still joinable ends the process.
    void start() { thread_ = std::thread([this] { run(); }); }
    // May be called again, as the destructor does after main's own call; the second time there is
    // nothing left to join.
    void stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void phase(const std::string& name) {
        std::lock_guard hold(lock_);
        phase_ = name;
    }
    std::map<std::string, double> longest_ms() {
        std::lock_guard hold(lock_);
        return longest_;
    }
    bool found_window() const { return found_; }

private:
    // Searches the window tree depth first for a window whose _NET_WM_PID is the wanted process,
    // and returns 0 if there is none. The toplevel may lie below a window manager's frame, so
    // looking at the root's children alone would not do.
    Window find(Display* d, Window w, Atom pid_atom) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
                Success &&
            data) {
            // Xlib hands out format 32 properties as an array of C longs, 8 bytes each on 64-bit
            // Linux, hence the read through unsigned long.
            bool ours = count == 1 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid_);
            XFree(data);
            if (ours) return w;
        }
        Window root, parent, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
        Window found = 0;
        for (unsigned int i = 0; i < n && !found; ++i) found = find(d, children[i], pid_atom);
        if (children) XFree(children);
        return found;
    }

    void run() {
        Display* d = XOpenDisplay(nullptr);
        if (!d) return;
        Window root = DefaultRootWindow(d);
        Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
        Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
        Atom ping = XInternAtom(d, "_NET_WM_PING", False);
        // A client answers a ping by sending the message on to the root window, where only those
        // who selected substructure events receive it. Without this no answer would arrive.
        XSelectInput(d, root, SubstructureNotifyMask);
        Window w = 0;
        while (!done_ && !(w = find(d, root, pid_atom))) std::this_thread::sleep_for(20ms);
        found_ = w != 0;
        // One ping is out at a time: the next is sent 2 ms after the last was answered. A blocked
        // main loop thus shows up as one long answer, not as a queue of late ones.
        for (long stamp = 1; !done_ && w; ++stamp) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = protocols;
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(ping);
            // The stamp comes back in the answer and tells this ping's answer from others that
            // reach the root window.
            e.xclient.data.l[1] = stamp;
            e.xclient.data.l[2] = static_cast<long>(w);
            const auto sent = Clock::now();
            XSendEvent(d, w, False, NoEventMask, &e);
            XFlush(d);
            bool answered = false;
            while (!answered && !done_) {
                // Xlib may already have read events into its own queue, where select() cannot see
                // them, so the queue is emptied before each wait on the socket.
                while (XPending(d)) {
                    XEvent got;
                    XNextEvent(d, &got);
                    if (got.type == ClientMessage && got.xclient.data.l[0] == static_cast<long>(ping) &&
                        got.xclient.data.l[1] == stamp)
                        answered = true;
                }
                if (answered) break;
                fd_set fds;
                FD_ZERO(&fds);
                FD_SET(ConnectionNumber(d), &fds);
                // Wakes at least every 50 ms to look at done_, so stop() does not hang on a window
                // that never answers.
                timeval tv{0, 50000};
                select(ConnectionNumber(d) + 1, &fds, nullptr, nullptr, &tv);
            }
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            {
                // The time goes to the phase in force when the answer arrives: a ping sent before
                // a mark and answered after it counts for the later phase.
                std::lock_guard hold(lock_);
                double& longest = longest_[phase_];
                longest = std::max(longest, ms);
            }
            std::this_thread::sleep_for(2ms);
        }
        XCloseDisplay(d);
    }

    pid_t pid_;
    std::thread thread_;
    std::atomic<bool> done_{false}, found_{false};
    std::mutex lock_;
    std::string phase_ = "start";
    std::map<std::string, double> longest_;
};

}  // namespace

int main(int argc, char** argv) {
    int calls = 100000, in_flight = 1000;
    std::vector<std::string> programs;
    // At least 2,000 calls, because the second flood starts at call 1000: with nothing left to
    // send, its promise would never resolve.
    if (!Options({"PROGRAM"})
             .count("--calls", calls, 2000, 10000000)
             .count("--in-flight", in_flight, 1, 10000000)
             .programs(programs, 1, 1)
             .parse(argc, argv))
        return 2;

    // Guards marks, program and probe, which the mark handler shares with main.
    std::mutex marks_lock;
    std::map<std::string, std::pair<long, long>> marks;
    pid_t program = -1;
    std::unique_ptr<MainLoopProbe> probe;
    // Declared after everything its handler refers to, so it is destroyed before them.
    PageServer server(page(calls, in_flight));
    server.on_mark = [&](const std::string& at) {
        std::lock_guard hold(marks_lock);
        marks[at] = memory(program);
        // The phase that follows the mark.
        if (probe) probe->phase(at);
    };
    if (!open_page(server, "bench/run-command-flood.sh")) return 1;
    const auto made = make_run_root();
    if (!made) return 1;
    const fs::path dir = *made / "program";

    std::string error;
    std::printf("command-flood benchmark: %d calls of %s, at most %d in flight, page %s\n", calls, kCommand, in_flight,
                VYRE_BENCH_URL);
    std::fflush(stdout);
    server.arm();
    const auto start = Clock::now();
    auto pid = spawn({fs::absolute(programs[0]).string()}, dir, error);
    if (!pid) {
        std::fprintf(stderr, "failed: %s\n", error.c_str());
        return 1;
    }
    {
        // The page waits a second after loading before its first mark, which leaves time to set
        // these. The lock keeps the handler from seeing a program without its probe.
        std::lock_guard hold(marks_lock);
        program = *pid;
        probe = std::make_unique<MainLoopProbe>(*pid);
        probe->start();
    }
    std::optional<std::string> report;
    std::string failure = wait_for(*pid, {
                                       .every = 50ms,
                                       .done = [&] { return (report = server.report()).has_value(); },
                                       .late = [&] { return Clock::now() - start > kRunTimeout; },
                                       .late_failure = "its page did not report in time",
                                       .before = "its page reported",
                                   })
                              .failure;
    // Stopped before the program, whose window goes with it: Xlib's default error handler ends the
    // process when a request names a window that no longer exists.
    probe->stop();
    bool killed_stragglers = false;
    auto status = stop(*pid, killed_stragglers);
    // Parsed without exceptions: malformed text gives a discarded value and a missing report gives
    // null. Neither is an object, so the check below turns both into a failure.
    json r = report ? json::parse(*report, nullptr, false) : json();
    if (failure.empty() && (!r.is_object() || r.contains("error")))
        failure = "its page failed: " + (report ? *report : std::string("no report"));
    if (!failure.empty()) {
        std::fprintf(stderr, "failed: %s; its output:\n%s\nkept %s\n", failure.c_str(),
                     tail(dir / "output.log", 20).c_str(), made->c_str());
        return 1;
    }
    warn_on_stop("program", status, killed_stragglers);
    // Only a successful run removes its directory; the failure path above keeps it for the log.
    std::error_code ec;
    fs::remove_all(*made, ec);

    const long answered = r.value("answered", 0L), out_of_order = r.value("outOfOrder", 0L),
               wrong = r.value("wrong", 0L), failed = r.value("failed", 0L);
    const double seconds = r.value("seconds", 0.0);
    std::printf("answered %ld of %d (%ld out of order, %ld wrong, %ld failed); the last %d in %.1f s, %.0f calls/s\n",
                answered, calls, out_of_order, wrong, failed, calls - 1000, seconds, (calls - 1000) / seconds);
    auto mib = [](long kib) { return static_cast<double>(kib) / 1024.0; };
    // The ratios set the level two seconds after the flood against the one after the first 1,000
    // calls, so memory that is soon given back does not count as growth.
    const auto first = marks["after-first"], flooded = marks["flooded"], settled = marks["settled"];
    std::printf("program's Pss: after 1,000 %.1f MiB, after all %.1f MiB, 2 s later %.1f MiB: ratio %.3f "
                "(target within 5%%)\n",
                mib(first.first), mib(flooded.first), mib(settled.first),
                static_cast<double>(settled.first) / static_cast<double>(first.first));
    std::printf("with the web process: after 1,000 %.1f MiB, 2 s later %.1f MiB: ratio %.3f\n", mib(first.second),
                mib(settled.second), static_cast<double>(settled.second) / static_cast<double>(first.second));
    // A phase bears the name of the mark that opened it, so the main flood, which runs from
    // after-first to flooded, is found under "after-first".
    auto longest = probe->longest_ms();
    if (!probe->found_window()) {
        std::printf("main loop: the program's window was not found, no stall measured\n");
    } else {
        std::printf("main loop's longest stall: idle %.1f ms, during the flood %.1f ms: ratio %.1f; "
                    "page's longest wait between two answers %.1f ms\n",
                    longest["idle"], longest["after-first"], longest["after-first"] / std::max(longest["idle"], 0.1),
                    r.value("longestGapMs", 0.0));
    }
    // Only the answers decide the exit status; the memory and stall figures are printed for the
    // reader.
    const bool all = answered == calls && out_of_order == 0 && wrong == 0 && failed == 0;
    std::printf("every command answered, in order: %s\n", all ? "PASS" : "FAIL");
    return all ? 0 : 1;
}
