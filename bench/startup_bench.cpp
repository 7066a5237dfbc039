// Startup benchmark: the program against a minimal WebKitGTK window on the
// same local page, in one run, reported as ratios program/minimal.
//
//   vyre-bench-startup [--rounds N] [--warmup N] [--verbose] PROGRAM MINIMAL
//
// Needs an X display and a session bus (bench/run.sh provides both).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vyre::bench;

constexpr double kTarget = 1.15;
constexpr auto kSampleEvery = 20ms;
constexpr auto kAfterLoad = 1s;
constexpr auto kLoadTimeout = 60s;

// The page is small on purpose: the measure is the window's cost, not the
// page's. Its load event is the finish line.
constexpr const char kPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Startup bench</title>"
    "<style>body{font:16px sans-serif;margin:2em}</style></head><body>"
    "<h1>Startup bench</h1><p>This page reports its load event to the runner.</p>"
    "<script>addEventListener('load',()=>fetch('/loaded',{cache:'no-store'}));</script>"
    "</body></html>";

struct Proc {
    pid_t pid;
    pid_t ppid;
    pid_t pgid;
};

std::vector<Proc> list_processes() {
    std::vector<Proc> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream in(entry.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // The command name may hold spaces and parentheses: skip past the last ')'.
        auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        char state;
        Proc p{};
        if (!(rest >> state >> p.ppid >> p.pgid)) continue;
        p.pid = std::stoi(name);
        out.push_back(p);
    }
    return out;
}

// The root, its descendants by parent, and anything left in its process
// group (a double-forked helper would escape the parent walk).
std::set<pid_t> process_tree(pid_t root) {
    auto procs = list_processes();
    std::multimap<pid_t, pid_t> children;
    std::set<pid_t> tree;
    for (const auto& p : procs) {
        children.emplace(p.ppid, p.pid);
        if (p.pgid == root) tree.insert(p.pid);
    }
    std::set<pid_t> seen;
    std::vector<pid_t> todo{root};
    while (!todo.empty()) {
        pid_t pid = todo.back();
        todo.pop_back();
        if (!seen.insert(pid).second) continue;
        tree.insert(pid);
        auto [lo, hi] = children.equal_range(pid);
        for (auto it = lo; it != hi; ++it) todo.push_back(it->second);
    }
    return tree;
}

std::optional<long> read_kib_field(const fs::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        return std::strtol(line.c_str() + key.size(), nullptr, 10);
    }
    return std::nullopt;
}

std::string command_name(const fs::path& dir) {
    std::ifstream in(dir / "comm");
    std::string name;
    std::getline(in, name);
    return name;
}

struct MemorySample {
    long kib = 0;
    long rss_kib = 0;
    bool all_pss = true;
    struct Process {
        std::string name;
        long kib;
        long rss_kib;
    };
    std::vector<Process> processes;
};

// Pss splits shared pages between the processes that map them, so a sum over
// the tree does not count libwebkit once per process. It also splits them with
// any other program on the machine that maps the same libraries, hence the
// RSS sum beside it: it double-counts, but nothing outside moves it.
MemorySample tree_memory(pid_t root) {
    MemorySample sample;
    for (pid_t pid : process_tree(root)) {
        fs::path dir = fs::path("/proc") / std::to_string(pid);
        std::optional<long> rss = read_kib_field(dir / "status", "VmRSS:");
        if (!rss) continue;  // gone, or a zombie
        std::optional<long> kib = read_kib_field(dir / "smaps_rollup", "Pss:");
        if (!kib) {
            kib = rss;
            sample.all_pss = false;
        }
        sample.kib += *kib;
        sample.rss_kib += *rss;
        sample.processes.push_back({command_name(dir), *kib, *rss});
    }
    return sample;
}

struct Side {
    std::string name;
    std::vector<std::string> argv;
    std::vector<double> ms;
    std::vector<double> mib;
    std::vector<double> rss_mib;
    bool all_pss = true;
};

struct RunResult {
    double ms = 0;
    double mib = 0;
    double rss_mib = 0;
    bool all_pss = true;
    MemorySample peak;
};

std::optional<RunResult> run_once(const Side& side, PageServer& server, const fs::path& dir, std::string& error) {
    server.arm();
    const auto start = Clock::now();
    auto pid = spawn(side.argv, dir, error);
    if (!pid) return std::nullopt;

    RunResult result;
    long peak_rss_kib = 0;
    std::optional<Clock::time_point> loaded;
    std::string failure;
    for (;;) {
        MemorySample s = tree_memory(*pid);
        result.all_pss = result.all_pss && s.all_pss;
        peak_rss_kib = std::max(peak_rss_kib, s.rss_kib);
        if (s.kib > result.peak.kib) result.peak = std::move(s);
        const auto now = Clock::now();
        if (!loaded) loaded = server.loaded();
        if (loaded && now >= *loaded + kAfterLoad) break;
        if (interrupted) {
            failure = "interrupted";
            break;
        }
        if (!loaded && now - start > kLoadTimeout) {
            failure = "page did not report its load within " +
                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kLoadTimeout).count()) + " s";
            break;
        }
        if (auto how = exited_early(*pid)) {
            failure = "exited before the end of the measure (" + *how + ")";
            error = side.name + ": " + failure + "; its output:\n" + tail(dir / "output.log", 20);
            return std::nullopt;
        }
        std::this_thread::sleep_for(kSampleEvery);
    }

    bool killed_stragglers = false;
    auto status = stop(*pid, killed_stragglers);
    if (!failure.empty()) {
        error = side.name + ": " + failure + "; its output:\n" + tail(dir / "output.log", 20);
        return std::nullopt;
    }
    warn_on_stop(side.name, status, killed_stragglers);

    result.ms = std::chrono::duration<double, std::milli>(*loaded - start).count();
    result.mib = static_cast<double>(result.peak.kib) / 1024.0;
    result.rss_mib = static_cast<double>(peak_rss_kib) / 1024.0;
    return result;
}

int usage(const char* self) {
    std::fprintf(stderr, "usage: %s [--rounds N] [--warmup N] [--verbose] PROGRAM MINIMAL\n", self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    int warmup = 1;
    bool verbose = false;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--rounds" || a == "--warmup") && i + 1 < argc) {
            auto n = parse_count(argv[++i], a == "--rounds" ? 1 : 0);
            if (!n) return usage(argv[0]);
            (a == "--rounds" ? rounds : warmup) = *n;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a.starts_with("-")) {
            return usage(argv[0]);
        } else {
            programs.push_back(a);
        }
    }
    if (programs.size() != 2) return usage(argv[0]);
    if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "needs DISPLAY and DBUS_SESSION_BUS_ADDRESS (use bench/run.sh)\n");
        return 1;
    }

    handle_signals();

    PageServer server(kPage);
    std::string error;
    if (!server.start(VYRE_BENCH_PORT, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    const auto made = make_run_root();
    if (!made) return 1;
    const fs::path root = *made;

    Side sides[2];
    sides[0].name = "program";
    sides[0].argv = {fs::absolute(programs[0]).string()};
    sides[1].name = "minimal";
    sides[1].argv = {fs::absolute(programs[1]).string(), VYRE_BENCH_URL};

    std::printf("startup benchmark: %d rounds (+%d warm-up), page %s\n", rounds, warmup, VYRE_BENCH_URL);
    std::fflush(stdout);
    for (int round = -warmup; round < rounds; ++round) {
        // Alternate who goes first so neither always meets the colder disk cache.
        const int first = ((round % 2) + 2) % 2;
        RunResult got[2];
        for (int k = 0; k < 2; ++k) {
            const int s = (first + k) % 2;
            const fs::path dir = root / (sides[s].name + "-" + std::to_string(round + warmup));
            auto r = run_once(sides[s], server, dir, error);
            if (!r) {
                std::fprintf(stderr, "failed: %s\nkept %s\n", error.c_str(), root.c_str());
                return 1;
            }
            got[s] = *r;
        }
        if (round < 0) {
            std::printf("warm-up:  program %4.0f ms %4.0f MiB | minimal %4.0f ms %4.0f MiB\n", got[0].ms, got[0].mib,
                        got[1].ms, got[1].mib);
        } else {
            for (int s = 0; s < 2; ++s) {
                sides[s].ms.push_back(got[s].ms);
                sides[s].mib.push_back(got[s].mib);
                sides[s].rss_mib.push_back(got[s].rss_mib);
                sides[s].all_pss = sides[s].all_pss && got[s].all_pss;
            }
            std::printf("round %2d: program %4.0f ms %4.0f MiB | minimal %4.0f ms %4.0f MiB (%s first)\n", round + 1,
                        got[0].ms, got[0].mib, got[1].ms, got[1].mib, sides[first].name.c_str());
        }
        if (verbose) {
            for (int s = 0; s < 2; ++s) {
                std::printf("          %s at its peak:", sides[s].name.c_str());
                for (const auto& proc : got[s].peak.processes)
                    std::printf(" %s %.0f (rss %.0f)", proc.name.c_str(), proc.kib / 1024.0, proc.rss_kib / 1024.0);
                std::printf(" MiB\n");
            }
        }
        std::fflush(stdout);
    }
    std::error_code ec;
    fs::remove_all(root, ec);

    const double pt = median(sides[0].ms), mt = median(sides[1].ms);
    const double pm = median(sides[0].mib), mm = median(sides[1].mib);
    std::printf("time-to-page-loaded: program %.0f ms, minimal %.0f ms, ratio %.2f (target <= %.2f)\n", pt, mt, pt / mt,
                kTarget);
    std::printf("peak memory:         program %.0f MiB, minimal %.0f MiB, ratio %.2f (target <= %.2f)\n", pm, mm,
                pm / mm, kTarget);
    const double pr = median(sides[0].rss_mib), mr = median(sides[1].rss_mib);
    std::printf("peak RSS sum:        program %.0f MiB, minimal %.0f MiB, ratio %.2f (cross-check, no target)\n", pr, mr,
                pr / mr);
    const bool pss = sides[0].all_pss && sides[1].all_pss;
    std::printf("medians of %d rounds; peak memory is the summed %s of each process tree, sampled every %lld ms\n",
                rounds, pss ? "Pss" : "Pss (RSS where Pss was unreadable)",
                static_cast<long long>(kSampleEvery.count()));
    return 0;
}
