/*
 * Serves the test page and runs the measured programs. PageServer answers HTTP on a thread of its
 * own and passes load times and reports to the runner through an atomic and a mutex. spawn()
 * starts a program in its own process group, wait_for() polls it, and stop() ends it along with
 * whatever it left behind. open_page() comes first: it installs the signal handling and the
 * subreaper role that the later steps rely on.
 */
#include "support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

extern char** environ;

namespace vyre::bench {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// How long the started process itself has to exit after SIGTERM; the next limit is for the rest of
// its group.
constexpr auto kExitTimeout = 10s;
constexpr auto kStragglerTimeout = 3s;

// Only sets a flag; wait_for() notices it on its next turn, and the normal path then stops the
// program.
void on_interrupt(int) { interrupted = true; }

// Signal 0 delivers nothing and only tests for existence. Dead members not yet reaped still count,
// so loops on this must reap as they wait.
bool group_alive(pid_t pgid) { return kill(-pgid, 0) == 0; }

}  // namespace

std::atomic<bool> interrupted{false};

void handle_signals() {
    struct sigaction sa{};
    sa.sa_handler = on_interrupt;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Writing to a connection the browser has closed then fails with an error instead of ending
    // the runner.
    signal(SIGPIPE, SIG_IGN);
    // Orphaned descendants become children of the runner instead of init, which is what lets
    // reap_orphans() collect them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

bool PageServer::start(int port, std::string& error) {
    std::promise<std::string> started;
    auto result = started.get_future();
    thread_ = std::thread([this, port, &started] { serve(port, started); });
    // Blocks until serve() is listening or has failed. The promise lives on this stack, so serve()
    // must set it on either path.
    error = result.get();
    if (!error.empty()) {
        // Joined here, so a later stop() finds no thread and does nothing.
        thread_.join();
        return false;
    }
    return true;
}

void PageServer::stop() {
    if (!thread_.joinable()) return;
    // loop_ was set before start() returned and is freed only below.
    // An idle source quits even if the loop has not started running yet.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit, [](gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return G_SOURCE_REMOVE; },
        loop_, nullptr);
    // Attached to the loop's own context, since the server thread does not run the default one.
    g_source_attach(quit, g_main_loop_get_context(loop_));
    g_source_unref(quit);
    // The loop may be released only after the thread that runs it has ended.
    thread_.join();
    g_main_loop_unref(loop_);
    loop_ = nullptr;
}

void PageServer::arm() {
    // Zero stands for "not loaded yet". Pages of an earlier start must be gone by now, or a late
    // report from one would count for the next.
    loaded_ns_.store(0);
    std::lock_guard lock(report_mutex_);
    report_.reset();
}

std::optional<Clock::time_point> PageServer::loaded() const {
    auto ns = loaded_ns_.load();
    if (ns == 0) return std::nullopt;
    // The stored number is a count of the clock's own ticks, so it converts back without scaling.
    return Clock::time_point(Clock::duration(ns));
}

std::optional<std::string> PageServer::report() const {
    std::lock_guard lock(report_mutex_);
    return report_;
}

void PageServer::serve(int port, std::promise<std::string>& started) {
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
    // Set before the promise is fulfilled, so stop() sees it as soon as start() has returned.
    loop_ = loop;
    started.set_value("");
    g_main_loop_run(loop);
    soup_server_disconnect(server);
    g_object_unref(server);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
}

// Runs on the server's thread, hence the atomic and the lock around what the runner reads. A path
// that no branch takes, such as a /report that is not a POST, ends in the 404.
void PageServer::handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self) {
    auto* server = static_cast<PageServer*>(self);
    // Set on every answer, so a page or report is not served from a cache without reaching the
    // server.
    soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Cache-Control", "no-store");
    if (std::strcmp(path, "/loaded") == 0) {
        std::int64_t none = 0;
        // Succeeds only while the value is still 0: the first load report since arm() wins and
        // later ones do not move it.
        server->loaded_ns_.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
        soup_server_message_set_status(msg, SOUP_STATUS_NO_CONTENT, nullptr);
    } else if (std::strcmp(path, "/report") == 0 &&
               std::strcmp(soup_server_message_get_method(msg), SOUP_METHOD_POST) == 0) {
        GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(msg));
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(body, &size));
        {
            std::lock_guard lock(server->report_mutex_);
            // Unlike the load time, a newer report replaces the older one. `data` may be null for
            // an empty body, hence the empty string.
            server->report_ = std::string(data ? data : "", size);
        }
        g_bytes_unref(body);
        soup_server_message_set_status(msg, SOUP_STATUS_NO_CONTENT, nullptr);
    } else if (std::strcmp(path, "/mark") == 0 && server->on_mark) {
        const char* query = g_uri_get_query(soup_server_message_get_uri(msg));
        // Called on the server's thread, so the callback must guard what it shares with the
        // runner.
        server->on_mark(query ? query : "");
        soup_server_message_set_status(msg, SOUP_STATUS_NO_CONTENT, nullptr);
    } else if (std::strcmp(path, "/") == 0) {
        // These two headers together make the page cross-origin isolated, which browsers require
        // for features such as SharedArrayBuffer.
        if (server->isolated_) {
            SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
            soup_message_headers_replace(headers, "Cross-Origin-Opener-Policy", "same-origin");
            soup_message_headers_replace(headers, "Cross-Origin-Embedder-Policy", "require-corp");
        }
        soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
        // Static memory is not copied by libsoup: the page text must stay unchanged until the
        // server has stopped.
        soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_STATIC, server->page_.data(),
                                         server->page_.size());
    } else if (std::strcmp(path, "/frame") == 0 && !server->frame_.empty()) {
        soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
        soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_STATIC, server->frame_.data(),
                                         server->frame_.size());
    } else {
        soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
    }
}

std::optional<pid_t> spawn(const std::vector<std::string>& argv, const fs::path& dir, std::string& error) {
    const std::map<std::string, fs::path> fresh{
        {"HOME", dir / "home"},           {"XDG_DATA_HOME", dir / "data"},   {"XDG_CACHE_HOME", dir / "cache"},
        {"XDG_CONFIG_HOME", dir / "config"}, {"XDG_STATE_HOME", dir / "state"},
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string var(*e);
        // Inherited values of the replaced variables are dropped, so the child does not see two
        // entries for HOME, for instance.
        if (!fresh.count(var.substr(0, var.find('=')))) env.push_back(var);
    }
    for (const auto& [key, path] : fresh) {
        // Also creates `dir` itself, which the log file opened further down needs.
        fs::create_directories(path);
        env.push_back(key + "=" + path.string());
    }
    // These arrays point into `argv` and `env`, so neither may change before the spawn.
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
    // Must follow the opening of the log: descriptor 2 becomes a copy of 1, and both streams land
    // in one file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    // An ignored signal stays ignored across exec, so without this the program would inherit the
    // runner's ignored SIGPIPE.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Zero means a new group whose id is the child's pid; process_tree() and each kill(-pid)
    // depend on it.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, cargv[0], &actions, &attr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // posix_spawn() returns the error number itself and does not report it through errno.
        error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return std::nullopt;
    }
    return pid;
}

void reap_orphans() {
    // Takes any child that has ended, so it must not run before the started process has been
    // waited for, or its exit status would be lost.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

std::optional<int> stop(pid_t pid, bool& killed_stragglers) {
    std::optional<int> status;
    // Only the started process is asked at first, which gives it the chance to shut down its own
    // helpers.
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
        // Can block, because SIGKILL cannot be caught or ignored. `status` stays empty, which
        // warn_on_stop() reports as killed.
        waitpid(pid, &ws, 0);
    } else if (WIFEXITED(ws)) {
        status = WEXITSTATUS(ws);
    } else {
        // The shell's convention: death by SIGTERM, signal 15, becomes 143.
        status = 128 + WTERMSIG(ws);
    }
    deadline = Clock::now() + kStragglerTimeout;
    while (group_alive(pid) && Clock::now() < deadline) {
        reap_orphans();
        std::this_thread::sleep_for(20ms);
    }
    killed_stragglers = group_alive(pid);
    if (killed_stragglers) kill(-pid, SIGKILL);
    // Up to about a second for the killed processes to vanish, reaping those that became the
    // runner's children.
    for (int i = 0; i < 100 && group_alive(pid); ++i) {
        reap_orphans();
        std::this_thread::sleep_for(10ms);
    }
    reap_orphans();
    return status;
}

void warn_on_stop(const std::string& name, std::optional<int> status, bool killed_stragglers) {
    if (!status)
        std::fprintf(stderr, "warning: %s did not exit within %lld s of SIGTERM and was killed\n", name.c_str(),
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kExitTimeout).count()));
    else if (*status != 0)
        std::fprintf(stderr, "warning: %s exited with status %d on SIGTERM\n", name.c_str(), *status);
    if (killed_stragglers) std::fprintf(stderr, "warning: %s left processes behind; they were killed\n", name.c_str());
}

// None while the process still runs. Otherwise it has been reaped and its group killed, so the pid
// must not go to stop() afterwards.
std::optional<std::string> exited_early(pid_t pid) {
    int ws;
    if (waitpid(pid, &ws, WNOHANG) != pid) return std::nullopt;
    kill(-pid, SIGKILL);
    reap_orphans();
    return "status " + std::to_string(WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws));
}

bool open_page(PageServer& server, const char* script) {
    if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "needs DISPLAY and DBUS_SESSION_BUS_ADDRESS (use %s)\n", script);
        return false;
    }
    // Before the server starts, so SIGPIPE is already ignored when it first writes to a
    // connection.
    handle_signals();
    std::string error;
    if (!server.start(VYRE_BENCH_PORT, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

Waited wait_for(pid_t pid, const Wait& wait) {
    Waited out;
    // `done` is asked first, so a finished wait wins over an interrupt or timeout on the same
    // turn.
    while (!wait.done()) {
        if (interrupted) {
            out.failure = "interrupted";
        } else if (wait.late()) {
            // Must not be empty, since the loop ends only on a non-empty failure. After this or an
            // interrupt the process is still running, and the caller has to stop it.
            out.failure = wait.late_failure;
        } else if (auto how = exited_early(pid)) {
            out.failure = "exited before " + wait.before + " (" + *how + ")";
            out.exited = true;
        }
        if (!out.failure.empty()) break;
        std::this_thread::sleep_for(wait.every);
    }
    return out;
}

}  // namespace vyre::bench
