// What the benchmarks that start programs on a local page share: the page
// server, starting a program with fresh user directories in its own process
// group, and stopping it with everything it started.
#pragma once

#include <libsoup/soup.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "log_tail.h"
#include "runner.h"

namespace vyre::bench {

using Clock = std::chrono::steady_clock;

// Set by SIGINT and SIGTERM once handle_signals() has run.
extern std::atomic<bool> interrupted;

// SIGINT and SIGTERM set `interrupted`, SIGPIPE is ignored, and orphaned
// helpers of the programs become our children, so they stay visible and get
// reaped even without an init that reaps.
void handle_signals();

// Serves `page` at / on loopback from its own thread. Since the last arm(),
// it keeps when /loaded was first requested and the body of the last POST
// to /report. A cross-origin isolated page gets a finer performance.now().
// A `frame`, when given, is served at /frame whatever the query, for pages
// that embed it many times.
class PageServer {
public:
    explicit PageServer(std::string page, bool isolated = false, std::string frame = {})
        : page_(std::move(page)), isolated_(isolated), frame_(std::move(frame)) {}

    // Set before start(): /mark?QUERY calls it with QUERY on the server's
    // thread and answers once it returns.
    std::function<void(const std::string& query)> on_mark;
    ~PageServer() { stop(); }

    bool start(int port, std::string& error);
    void stop();

    void arm();
    std::optional<Clock::time_point> loaded() const;
    std::optional<std::string> report() const;

private:
    void serve(int port, std::promise<std::string>& started);
    static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self);

    const std::string page_;
    const bool isolated_;
    const std::string frame_;
    std::thread thread_;
    GMainLoop* loop_ = nullptr;
    std::atomic<std::int64_t> loaded_ns_{0};
    mutable std::mutex report_mutex_;
    std::optional<std::string> report_;
};

// Starts argv in its own process group, with HOME and XDG_* under `dir`
// (fresh, so it finds no cache another start warmed) and its output in
// dir/output.log.
std::optional<pid_t> spawn(const std::vector<std::string>& argv, const std::filesystem::path& dir, std::string& error);

// Reaps whatever orphan has come to us. Only once the program itself has
// been reaped, so that nothing else is waiting.
void reap_orphans();

// When the program has exited on its own: how ("status N"), and its group
// is cleared. None while it runs.
std::optional<std::string> exited_early(pid_t pid);

// SIGTERM, wait for the program's own exit, then clear its group. Returns
// the exit status, or nullopt if it had to be killed.
std::optional<int> stop(pid_t pid, bool& killed_stragglers);

// Warns about a program that did not stop cleanly.
void warn_on_stop(const std::string& name, std::optional<int> status, bool killed_stragglers);

// What a runner on the page needs before its first start: a display and a
// session bus (else it names `script`, which gives both), the signal
// handling, and `server` on the page's port. False, the reason on standard
// error, when one is missing.
bool open_page(PageServer& server, const char* script);

// A wait on a started program: `done`, checked every `every`, ends it.
struct Wait {
    std::chrono::milliseconds every;
    std::function<bool()> done;
    // Once `late` holds, the wait fails with `late_failure`.
    std::function<bool()> late;
    std::string late_failure;
    // What the program must not exit before: "exited before WHAT (status N)".
    std::string before;
};

struct Waited {
    std::string failure;  // empty when `done` came
    bool exited = false;  // on its own, its group already cleared
};

// Also fails with "interrupted" once a signal came.
Waited wait_for(pid_t pid, const Wait& wait);

}  // namespace vyre::bench
