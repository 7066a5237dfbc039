// Startup benchmark: the program against a minimal WebKitGTK window on the
// same local page, in one run, reported as ratios program/minimal.
//
//   vyre-bench-startup [--rounds N] [--warmup N] [--verbose] PROGRAM MINIMAL
//
// Needs an X display and a session bus (bench/run.sh provides both).

#include <fcntl.h>
#include <libsoup/soup.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kTarget = 1.15;
constexpr auto kSampleEvery = 20ms;
constexpr auto kAfterLoad = 1s;
constexpr auto kLoadTimeout = 60s;
constexpr auto kExitTimeout = 10s;
constexpr auto kStragglerTimeout = 3s;

std::atomic<bool> interrupted{false};

// The page is small on purpose: the measure is the window's cost, not the
// page's. Its load event is the finish line.
constexpr const char kPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Startup bench</title>"
    "<style>body{font:16px sans-serif;margin:2em}</style></head><body>"
    "<h1>Startup bench</h1><p>This page reports its load event to the runner.</p>"
    "<script>addEventListener('load',()=>fetch('/loaded',{cache:'no-store'}));</script>"
    "</body></html>";

// Serves the page on loopback from its own thread and timestamps the first
// /loaded request after each arm().
class PageServer {
public:
    ~PageServer() { stop(); }

    bool start(int port, std::string& error) {
        std::promise<std::string> started;
        auto result = started.get_future();
        thread_ = std::thread([this, port, &started] { serve(port, started); });
        error = result.get();
        if (!error.empty()) {
            thread_.join();
            return false;
        }
        return true;
    }

    void stop() {
        if (!thread_.joinable()) return;
        // loop_ was set before start() returned and is freed only below.
        // An idle source quits even if the loop has not started running yet.
        GSource* quit = g_idle_source_new();
        g_source_set_callback(
            quit, [](gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return G_SOURCE_REMOVE; },
            loop_, nullptr);
        g_source_attach(quit, g_main_loop_get_context(loop_));
        g_source_unref(quit);
        thread_.join();
        g_main_loop_unref(loop_);
        loop_ = nullptr;
    }

    void arm() { loaded_ns_.store(0); }

    std::optional<Clock::time_point> loaded() const {
        auto ns = loaded_ns_.load();
        if (ns == 0) return std::nullopt;
        return Clock::time_point(Clock::duration(ns));
    }

private:
    void serve(int port, std::promise<std::string>& started) {
        // SoupServer attaches to the thread-default context at listen time.
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        SoupServer* server = soup_server_new(nullptr, nullptr);
        soup_server_add_handler(server, nullptr, &PageServer::handle, this, nullptr);
        GError* err = nullptr;
        if (!soup_server_listen_local(server, port, SOUP_SERVER_LISTEN_IPV4_ONLY, &err)) {
            std::string message = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + err->message;
            g_error_free(err);
            g_object_unref(server);
            g_main_context_pop_thread_default(context);
            g_main_context_unref(context);
            started.set_value(message);
            return;
        }
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        loop_ = loop;
        started.set_value("");
        g_main_loop_run(loop);
        soup_server_disconnect(server);
        g_object_unref(server);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self) {
        auto* server = static_cast<PageServer*>(self);
        soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Cache-Control", "no-store");
        if (std::strcmp(path, "/loaded") == 0) {
            std::int64_t none = 0;
            server->loaded_ns_.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
            soup_server_message_set_status(msg, SOUP_STATUS_NO_CONTENT, nullptr);
        } else if (std::strcmp(path, "/") == 0) {
            soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
            soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_STATIC, kPage,
                                             sizeof kPage - 1);
        } else {
            soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
        }
    }

    std::thread thread_;
    GMainLoop* loop_ = nullptr;
    std::atomic<std::int64_t> loaded_ns_{0};
};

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

// Each side in its own process group, with fresh user directories so neither
// finds a cache the other warmed.
std::optional<pid_t> spawn(const std::vector<std::string>& argv, const fs::path& dir, std::string& error) {
    const std::map<std::string, fs::path> fresh{
        {"HOME", dir / "home"},           {"XDG_DATA_HOME", dir / "data"},   {"XDG_CACHE_HOME", dir / "cache"},
        {"XDG_CONFIG_HOME", dir / "config"}, {"XDG_STATE_HOME", dir / "state"},
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string var(*e);
        if (!fresh.count(var.substr(0, var.find('=')))) env.push_back(var);
    }
    for (const auto& [key, path] : fresh) {
        fs::create_directories(path);
        env.push_back(key + "=" + path.string());
    }
    std::vector<char*> cargv, cenv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);

    const std::string log = (dir / "output.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, cargv[0], &actions, &attr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return std::nullopt;
    }
    return pid;
}

// Orphans of the measured programs come to us (we are a subreaper). Only
// called once the program itself has been reaped, so nothing else is waiting.
void reap_orphans() {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

bool group_alive(pid_t pgid) { return kill(-pgid, 0) == 0; }

// SIGTERM, wait for the program's own exit, then clear its group.
// Returns the exit status, or nullopt if it had to be killed.
std::optional<int> stop(pid_t pid, bool& killed_stragglers) {
    std::optional<int> status;
    kill(pid, SIGTERM);
    auto deadline = Clock::now() + kExitTimeout;
    int ws = 0;
    bool exited = false;
    while (Clock::now() < deadline) {
        pid_t r = waitpid(pid, &ws, WNOHANG);
        if (r == pid) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    if (!exited) {
        kill(-pid, SIGKILL);
        waitpid(pid, &ws, 0);
    } else if (WIFEXITED(ws)) {
        status = WEXITSTATUS(ws);
    } else {
        status = 128 + WTERMSIG(ws);
    }
    deadline = Clock::now() + kStragglerTimeout;
    while (group_alive(pid) && Clock::now() < deadline) {
        reap_orphans();
        std::this_thread::sleep_for(20ms);
    }
    killed_stragglers = group_alive(pid);
    if (killed_stragglers) kill(-pid, SIGKILL);
    for (int i = 0; i < 100 && group_alive(pid); ++i) {
        reap_orphans();
        std::this_thread::sleep_for(10ms);
    }
    reap_orphans();
    return status;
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

std::string tail(const fs::path& file, std::size_t max_lines) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    std::string out;
    for (std::size_t i = lines.size() > max_lines ? lines.size() - max_lines : 0; i < lines.size(); ++i)
        out += "    " + lines[i] + "\n";
    return out;
}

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
        int ws;
        if (waitpid(*pid, &ws, WNOHANG) == *pid) {
            failure = "exited before the end of the measure (status " +
                      std::to_string(WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws)) + ")";
            kill(-*pid, SIGKILL);
            reap_orphans();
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
    if (!status)
        std::fprintf(stderr, "warning: %s did not exit within %lld s of SIGTERM and was killed\n", side.name.c_str(),
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kExitTimeout).count()));
    else if (*status != 0)
        std::fprintf(stderr, "warning: %s exited with status %d on SIGTERM\n", side.name.c_str(), *status);
    if (killed_stragglers)
        std::fprintf(stderr, "warning: %s left processes behind; they were killed\n", side.name.c_str());

    result.ms = std::chrono::duration<double, std::milli>(*loaded - start).count();
    result.mib = static_cast<double>(result.peak.kib) / 1024.0;
    result.rss_mib = static_cast<double>(peak_rss_kib) / 1024.0;
    return result;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

void on_interrupt(int) { interrupted = true; }

int usage(const char* self) {
    std::fprintf(stderr, "usage: %s [--rounds N] [--warmup N] [--verbose] PROGRAM MINIMAL\n", self);
    return 2;
}

std::optional<int> parse_count(const char* text, int min) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || v < min || v > 1000) return std::nullopt;
    return static_cast<int>(v);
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

    struct sigaction sa{};
    sa.sa_handler = on_interrupt;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // Orphaned helpers stay visible and get reaped even without an init that reaps.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    PageServer server;
    std::string error;
    if (!server.start(VYRE_BENCH_PORT, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    char root_template[] = "/tmp/vyre-bench-XXXXXX";
    if (!mkdtemp(root_template)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root(root_template);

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
