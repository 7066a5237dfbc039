/*
 * Races two commands on one page and prints their medians as ratios. Options are parsed first;
 * race() then sets up two sides and calls run_once() for both in each round. A run arms the
 * server, spawns the side's command, samples /proc for the memory of its process tree until a
 * second after the load report, then stops the tree and hands back its figures. The server must
 * already be listening, and one run has to end before the next begins, since both share the
 * server's single load time.
 */
#include "page_race.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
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

namespace vyre::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A peak shorter than this gap between samples can go unseen.
constexpr auto kSampleEvery = 20ms;
// Sampling goes on this long after the load, so memory that grows just behind it still counts; the
// load time itself does not include it.
constexpr auto kAfterLoad = 1s;
constexpr auto kLoadTimeout = 60s;

// The ids process_tree() needs: the parent for the walk down, the group for what the walk cannot
// reach.
struct Proc {
    pid_t pid;
    pid_t ppid;
    pid_t pgid;
};

// What /proc/PID/stat says after the command name, from the state on (the
// name may hold spaces and parentheses: it ends at the last ')').
std::optional<std::istringstream> stat_fields(const fs::path& dir) {
    std::ifstream in(dir / "stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    return std::istringstream(line.substr(close + 1));
}

std::vector<Proc> list_processes() {
    std::vector<Proc> out;
    std::error_code ec;
    // With `ec` given, a /proc that cannot be opened yields an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Entries such as "self" or "meminfo" are not processes; only all-digit names are pids,
        // which also keeps stoi() from throwing on them.
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        auto rest = stat_fields(entry.path());
        char state;
        Proc p{};
        // A process may exit between the listing and this read, so an unreadable one is skipped.
        // After "42 (a) S 7 42" the fields left are "S 7 42": state S, parent 7, group 42.
        if (!rest || !(*rest >> state >> p.ppid >> p.pgid)) continue;
        p.pid = std::stoi(name);
        out.push_back(p);
    }
    return out;
}

// The root, its descendants by parent, and anything left in its process
// group (a double-forked helper would escape the parent walk).
std::set<pid_t> process_tree(pid_t root) {
    // One snapshot serves both the group test and the parent walk.
    auto procs = list_processes();
    std::multimap<pid_t, pid_t> children;
    std::set<pid_t> tree;
    for (const auto& p : procs) {
        children.emplace(p.ppid, p.pid);
        // Works because spawn() makes the child the leader of a new group, whose id is therefore
        // the root's own pid.
        if (p.pgid == root) tree.insert(p.pid);
    }
    // Kept apart from `tree`, which already holds the root and its group: testing `tree` here
    // would end the walk at the root and lose children that moved to another group.
    std::set<pid_t> seen;
    // The root goes in even if the snapshot lacks it, so callers must cope with a pid that has no
    // /proc folder any more.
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

// Finds the first line starting with `key`, colon included, and reads the number behind it:
// "VmRSS:   2048 kB" gives 2048, as strtol() skips the blanks and stops at the unit. None when the
// file cannot be read or has no such line.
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

// One moment's memory, summed over a tree. `kib` adds up Pss, with RSS standing in for a process
// whose Pss could not be read; a single such process clears `all_pss`.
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
        // Read after the RSS, so a process that exits in between also takes the fallback below.
        std::optional<long> kib = read_kib_field(dir / "smaps_rollup", "Pss:");
        if (!kib) {
            // RSS counts shared pages in full, so this overstates the process rather than dropping
            // it from the sum.
            kib = rss;
            sample.all_pss = false;
        }
        sample.kib += *kib;
        sample.rss_kib += *rss;
        sample.processes.push_back({command_name(dir), *kib, *rss});
    }
    return sample;
}

// CPU time the tree has spent so far, in ms, and each process's share in
// `each`. Other load on the machine moves it less than the wall clock.
double tree_cpu_ms(pid_t root, std::string& each) {
    // Milliseconds per clock tick: at 100 ticks a second it is 10, so 7 user and 3 system ticks
    // make 100 ms.
    static const double tick_ms = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    double ms = 0;
    for (pid_t pid : process_tree(root)) {
        const fs::path dir = fs::path("/proc") / std::to_string(pid);
        auto rest = stat_fields(dir);
        if (!rest) continue;
        // The state and ten more fields, then utime and stime.
        std::string skipped;
        for (int i = 0; i < 11; ++i) *rest >> skipped;
        double user = 0, system = 0;
        // The fields after these two, the time of children already waited for, are not read: a
        // helper that exited before this call is not in the sum.
        if (!(*rest >> user >> system)) continue;
        const double spent = (user + system) * tick_ms;
        ms += spent;
        // Appends without clearing, so the caller passes an empty string. The leading space
        // separates the entries and also follows the label race() prints before them.
        each += " " + command_name(dir) + " " + std::to_string(std::lround(spent));
    }
    return ms;
}

// One contender: how to start it, and its figures so far. The four vectors grow together, one
// entry per counted round; warm-ups leave them empty.
struct Side {
    std::string name;
    std::vector<std::string> argv;
    // Copied into the start's data folder as its extensions.
    std::vector<fs::path> extensions;
    // Names the folder under the data directory that takes the extensions; read only when there
    // are any.
    std::string product;
    std::vector<double> ms;
    std::vector<double> mib;
    std::vector<double> rss_mib;
    std::vector<double> cpu_ms;
    bool all_pss = true;
};

// The figures of one start. `mib` comes from the sample with the highest `kib`, `rss_mib` from the
// highest RSS sum, and the two may be different samples.
struct RunResult {
    double ms = 0;
    double mib = 0;
    double rss_mib = 0;
    double cpu_ms = 0;
    std::string cpu_each;
    bool all_pss = true;
    MemorySample peak;
};

std::optional<RunResult> run_once(const Side& side, PageServer& server, const fs::path& dir, std::string& error) {
    // The target lies under dir/data, which spawn() passes on as XDG_DATA_HOME. It has to be
    // filled before the start so the program finds the extensions there.
    for (const fs::path& extension : side.extensions) {
        fs::path into = dir / "data" / side.product / "extensions" / extension.filename();
        std::error_code ec;
        fs::create_directories(into.parent_path(), ec);
        if (!ec) fs::copy(extension, into, fs::copy_options::recursive, ec);
        if (ec) {
            error = side.name + ": cannot install the extension " + extension.filename().string() + ": " +
                    ec.message();
            return std::nullopt;
        }
    }
    // Must come before the spawn: otherwise loaded() would still return the previous start's time,
    // and this run would seem finished at once.
    server.arm();
    // Taken before the spawn, so creating the process is part of the measured time.
    const auto start = Clock::now();
    auto pid = spawn(side.argv, dir, error);
    if (!pid) return std::nullopt;

    RunResult result;
    long peak_rss_kib = 0;
    std::optional<Clock::time_point> loaded;
    const Waited waited = wait_for(*pid, {
        .every = kSampleEvery,
        .done =
            [&] {
                // Runs on each turn of wait_for(), before its checks for failure, so the first
                // sample follows the spawn directly.
                MemorySample s = tree_memory(*pid);
                result.all_pss = result.all_pss && s.all_pss;
                peak_rss_kib = std::max(peak_rss_kib, s.rss_kib);
                if (s.kib > result.peak.kib) result.peak = std::move(s);
                // Stores the load time once and reads the CPU time on that same turn, so the
                // figure can include a little work done after the load.
                if (!loaded && (loaded = server.loaded())) result.cpu_ms = tree_cpu_ms(*pid, result.cpu_each);
                // With a load at 800 ms, sampling goes on until at least 1800 ms.
                return loaded && Clock::now() >= *loaded + kAfterLoad;
            },
        .late = [&] { return !loaded && Clock::now() - start > kLoadTimeout; },
        .late_failure = "page did not report its load within " +
                        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kLoadTimeout).count()) + " s",
        .before = "the end of the measure",
    });
    const std::string& failure = waited.failure;
    // The process has already been reaped and its group killed by exited_early(), so stop() must
    // not be called on this pid again.
    if (waited.exited) {
        error = side.name + ": " + failure + "; its output:\n" + tail(dir / "output.log", 20);
        return std::nullopt;
    }

    bool killed_stragglers = false;
    // Comes before the failure test so that a timeout or an interrupt leaves no processes running
    // either.
    auto status = stop(*pid, killed_stragglers);
    if (!failure.empty()) {
        error = side.name + ": " + failure + "; its output:\n" + tail(dir / "output.log", 20);
        return std::nullopt;
    }
    warn_on_stop(side.name, status, killed_stragglers);

    // `loaded` is set here: without a failure, wait_for() returns only once the `done` test has
    // passed, and that needs a load time.
    result.ms = std::chrono::duration<double, std::milli>(*loaded - start).count();
    result.mib = static_cast<double>(result.peak.kib) / 1024.0;
    result.rss_mib = static_cast<double>(peak_rss_kib) / 1024.0;
    return result;
}

}  // namespace

std::optional<RaceOptions> parse_race_options(int argc, char** argv, const std::map<std::string, int*>& counts,
                                              const std::map<std::string, bool*>& switches) {
    RaceOptions options;
    std::vector<std::string> programs;
    Options line({"PROGRAM MINIMAL", "--extension FOLDER... --product NAME PROGRAM"});
    // At least one counted round is required because median() cannot take an empty list; warm-ups
    // may be zero.
    line.count("--rounds", options.rounds, 1).count("--warmup", options.warmup, 0);
    for (const auto& [option, into] : counts) line.count(option, *into, 1);
    for (const auto& [option, into] : switches) line.flag(option, *into);
    line.flag("--verbose", options.verbose)
        .unlisted("--extension",
                  [&](const char* folder) {
                      // Made absolute at once, so later use does not depend on the working
                      // directory.
                      options.extensions.push_back(fs::absolute(folder).string());
                      return true;
                  })
        .unlisted("--product",
                  [&](const char* name) {
                      options.product = name;
                      return true;
                  })
        .programs(programs, 1, 2);
    if (!line.parse(argc, argv)) return std::nullopt;
    // With extensions there must be a product and exactly one program; without them, two programs.
    // parse() alone cannot tell, as it accepts one or two in either case.
    if (!options.extensions.empty() ? options.product.empty() || programs.size() != 1 : programs.size() != 2) {
        line.print_usage(argv[0]);
        return std::nullopt;
    }
    options.program = programs[0];
    // With a single program this is the same path again, and race() does not use it then.
    options.minimal = programs.back();
    return options;
}

int race(const char* name, const RaceOptions& options, PageServer& server, const char* url, RaceTargets targets) {
    const auto made = make_run_root();
    if (!made) return 1;
    const fs::path root = *made;

    // Index 0 is the side under test, index 1 the reference it is divided by.
    Side sides[2];
    sides[0].name = "program";
    sides[0].argv = {fs::absolute(options.program).string()};
    sides[1].name = "minimal";
    sides[1].argv = {fs::absolute(options.minimal).string(), url};
    // Both sides now run the same command and differ only in the installed extensions, so the
    // ratio shows what those cost.
    if (!options.extensions.empty()) {
        sides[0].name = options.extensions.size() == 1 ? "extension" : "extensions";
        sides[0].extensions.assign(options.extensions.begin(), options.extensions.end());
        sides[0].product = options.product;
        sides[1].name = "plain";
        sides[1].argv = sides[0].argv;
    }
    // These point into the names, so the sides must not be renamed from here on.
    const char* a = sides[0].name.c_str();
    const char* b = sides[1].name.c_str();

    const int rounds = options.rounds, warmup = options.warmup;
    std::printf("%s benchmark: %d rounds (+%d warm-up), page %s\n", name, rounds, warmup, url);
    std::fflush(stdout);
    std::string error;
    // Negative rounds are the warm-ups: with 1 warm-up and 5 rounds it runs from -1 to 4.
    for (int round = -warmup; round < rounds; ++round) {
        // Alternate who goes first so neither always meets the colder disk cache.
        const int first = ((round % 2) + 2) % 2;
        RunResult got[2];
        for (int k = 0; k < 2; ++k) {
            // In round -1, -1 % 2 is -1 in C++; adding 2 and taking the remainder again makes
            // `first` 1, so side 1 runs before side 0.
            const int s = (first + k) % 2;
            // Counts from 0 across warm-ups and rounds, so every start gets a folder of its own.
            const fs::path dir = root / (sides[s].name + "-" + std::to_string(round + warmup));
            auto r = run_once(sides[s], server, dir, error);
            if (!r) {
                // Returning here skips the cleanup below, which keeps the output logs for a look.
                std::fprintf(stderr, "failed: %s\nkept %s\n", error.c_str(), root.c_str());
                return 1;
            }
            // Stored by side, not by running order, so the columns stay put when the order flips.
            got[s] = *r;
        }
        if (round < 0) {
            std::printf("warm-up:  %s %4.0f ms %4.0f MiB | %s %4.0f ms %4.0f MiB\n", a, got[0].ms, got[0].mib, b,
                        got[1].ms, got[1].mib);
        } else {
            for (int s = 0; s < 2; ++s) {
                sides[s].ms.push_back(got[s].ms);
                sides[s].mib.push_back(got[s].mib);
                sides[s].rss_mib.push_back(got[s].rss_mib);
                sides[s].cpu_ms.push_back(got[s].cpu_ms);
                sides[s].all_pss = sides[s].all_pss && got[s].all_pss;
            }
            std::printf("round %2d: %s %4.0f ms %4.0f MiB | %s %4.0f ms %4.0f MiB (%s first)\n", round + 1, a,
                        got[0].ms, got[0].mib, b, got[1].ms, got[1].mib, sides[first].name.c_str());
        }
        if (options.verbose) {
            for (int s = 0; s < 2; ++s) {
                std::printf("          %s at its peak:", sides[s].name.c_str());
                for (const auto& proc : got[s].peak.processes)
                    std::printf(" %s %.0f (rss %.0f)", proc.name.c_str(), proc.kib / 1024.0, proc.rss_kib / 1024.0);
                std::printf(" MiB\n          %s CPU time to load:%s ms\n", sides[s].name.c_str(),
                            got[s].cpu_each.c_str());
            }
        }
        std::fflush(stdout);
    }
    // A failed cleanup is ignored; the figures are still good to print.
    std::error_code ec;
    fs::remove_all(root, ec);

    print_ratio("time-to-page-loaded:", a, median(sides[0].ms), b, median(sides[1].ms), "ms", at_most(targets.time));
    // Against itself without extensions the program has a memory target of its own, where 0 means
    // none.
    const double memory_target = options.extensions.empty() ? targets.memory : targets.extension_memory;
    print_ratio("peak memory:        ", a, median(sides[0].mib), b, median(sides[1].mib), "MiB",
                memory_target > 0 ? at_most(memory_target) : "no target");
    print_ratio("peak RSS sum:       ", a, median(sides[0].rss_mib), b, median(sides[1].rss_mib), "MiB",
                "cross-check, no target");
    print_ratio("CPU time to load:   ", a, median(sides[0].cpu_ms), b, median(sides[1].cpu_ms), "ms",
                "cross-check, no target");
    const bool pss = sides[0].all_pss && sides[1].all_pss;
    std::printf("medians of %d rounds; peak memory is the summed %s of each process tree, sampled every %lld ms\n",
                rounds, pss ? "Pss" : "Pss (RSS where Pss was unreadable)",
                static_cast<long long>(kSampleEvery.count()));
    return 0;
}

}  // namespace vyre::bench
