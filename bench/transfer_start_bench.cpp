// Download start benchmark: many downloads asked for at once from a server
// that trickles its bodies, each timed from the moment it was asked for to
// the moment its request reached the server.
//
//   vyre-bench-download-start [--transfers N] [--bytes B] [--trickle-ms M] [--no-reference]
//
// Two contenders, one after the other in this process:
// - engine: start_download, the download command as pages reach it;
// - pool: download_file on the shared four-thread worker pool, as downloads
//   once ran (the reference: what a transfer that holds its thread costs).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "download_page.h"
#include "loopback_server.h"
#include "runner.h"
#include "shell/main_thread.h"

namespace {

namespace fs = std::filesystem;
using vyre::bench::make_run_root;
using vyre::bench::median;
using Clock = std::chrono::steady_clock;

constexpr double kTargetSeconds = 1.0;  // every transfer has started by then

// Answers GET /t/<n> with a body of `bytes` bytes, one every `trickle`, and
// keeps when each request arrived.
class TrickleServer {
public:
    TrickleServer(std::size_t bytes, std::chrono::milliseconds trickle)
        : bytes_(bytes), trickle_(trickle), server_([this](int fd, const std::string& head) { serve(fd, head); }) {}

    int port() const { return server_.port(); }

    // When the request for /t/<n> arrived; none when it has not yet.
    std::optional<Clock::time_point> arrival(int n) {
        std::lock_guard hold(lock_);
        auto it = arrivals_.find(n);
        if (it == arrivals_.end()) return std::nullopt;
        return it->second;
    }

private:
    void serve(int fd, const std::string& head) {
        const auto now = Clock::now();
        int n = vyre::bench::requested_number(head, "/t/");
        {
            std::lock_guard hold(lock_);
            arrivals_.emplace(n, now);
        }
        std::string response = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                               std::to_string(bytes_) + "\r\nConnection: close\r\n\r\n";
        bool sent = ::send(fd, response.data(), response.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(response.size());
        for (std::size_t i = 0; sent && i < bytes_; ++i) {
            std::this_thread::sleep_for(trickle_);
            sent = ::send(fd, "x", 1, MSG_NOSIGNAL) == 1;
        }
    }

    std::size_t bytes_;
    std::chrono::milliseconds trickle_;
    std::mutex lock_;
    std::map<int, Clock::time_point> arrivals_;
    vyre::bench::LoopbackServer server_;  // last: it serves from the fields above
};

// A page that shows nothing and keeps when its start toasts came.
class TimedPage : public vyre::bench::QuietPage {
public:
    void run_script(const std::string& script) override {
        if (script.find("Start downloading") == std::string::npos) return;
        std::lock_guard hold(lock_);
        toasts_.push_back(Clock::now());
    }
    std::vector<Clock::time_point> toasts() {
        std::lock_guard hold(lock_);
        return toasts_;
    }

private:
    std::mutex lock_;
    std::vector<Clock::time_point> toasts_;
};

struct Outcome {
    std::vector<double> starts;  // seconds from the first request to each arrival
    double last_toast = 0;       // seconds to the last start toast
    int failed = 0;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

Outcome run(bool through_pool, int transfers, TrickleServer& server, const std::string& tag, const fs::path& root) {
    using namespace vyre::download;
    const fs::path dir = root / tag;
    fs::create_directories(dir);
    const DownloadSettings settings = vyre::bench::direct_settings(dir);
    auto page = std::make_shared<TimedPage>();
    auto ended = std::make_shared<std::atomic<int>>(0);
    auto failed = std::make_shared<std::atomic<int>>(0);

    const int base = tag == "engine" ? 0 : 100000;
    const auto asked = Clock::now();
    for (int i = 0; i < transfers; ++i) {
        DownloadFileParams params;
        params.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/t/" + std::to_string(base + i);
        params.filename = "t" + std::to_string(i) + ".bin";
        if (through_pool) {
            vyre::shell::run_blocking([params, settings, page, ended, failed] {
                if (!download_file(params, settings, *page)) ++*failed;
                ++*ended;
            });
        } else {
            start_download(params, settings, page, [ended, failed](vyre::Result<void> r) {
                if (!r) ++*failed;
                ++*ended;
            });
        }
    }
    vyre::bench::run_main_loop_until([&] { return ended->load() == transfers; });

    Outcome out;
    out.failed = failed->load();
    for (int i = 0; i < transfers; ++i)
        if (auto at = server.arrival(base + i)) out.starts.push_back(seconds(*at - asked));
    for (auto t : page->toasts()) out.last_toast = std::max(out.last_toast, seconds(t - asked));
    std::error_code ec;
    fs::remove_all(dir, ec);
    return out;
}

void report(const char* name, const Outcome& o, int transfers) {
    if (o.starts.empty()) {
        std::printf("%-6s: none of %d started\n", name, transfers);
        return;
    }
    const int within = static_cast<int>(
        std::count_if(o.starts.begin(), o.starts.end(), [](double s) { return s <= kTargetSeconds; }));
    std::printf("%-6s: %2d of %d started within %.0f s; start median %7.1f ms, last %7.1f ms; "
                "last start toast %6.1f ms%s\n",
                name, within, transfers, kTargetSeconds, median(o.starts) * 1e3,
                *std::max_element(o.starts.begin(), o.starts.end()) * 1e3, o.last_toast * 1e3,
                o.failed ? (" (" + std::to_string(o.failed) + " failed)").c_str() : "");
}

}  // namespace

int main(int argc, char** argv) {
    int transfers = 32, bytes = 10, trickle_ms = 100;
    bool no_reference = false;
    if (!vyre::bench::Options()
             .count("--transfers", transfers, 1, 1000, "downloads asked for at once (default 32)")
             .count("--bytes", bytes, 1, 10000, "body of each, sent one byte at a time (default 10)", "B")
             .count("--trickle-ms", trickle_ms, 1, 10000, "pause before each byte (default 100)", "M")
             .flag("--no-reference", no_reference, "skip the run through the shared worker pool")
             .parse(argc, argv))
        return 2;
    const auto made = make_run_root("start");
    if (!made) return 1;
    const fs::path root = *made;

    TrickleServer server(static_cast<std::size_t>(bytes), std::chrono::milliseconds(trickle_ms));
    std::printf("download start benchmark: %d downloads at once, each body %d bytes at one per %d ms "
                "(%.1f s a transfer), server 127.0.0.1:%d\n",
                transfers, bytes, trickle_ms, static_cast<double>(bytes) * trickle_ms / 1e3, server.port());
    std::fflush(stdout);

    Outcome engine = run(false, transfers, server, "engine", root);
    report("engine", engine, transfers);
    std::fflush(stdout);
    if (!no_reference) {
        Outcome pool = run(true, transfers, server, "pool", root);
        report("pool", pool, transfers);
    }
    std::error_code ec;
    fs::remove_all(root, ec);

    const bool all = !engine.starts.empty() && static_cast<int>(engine.starts.size()) == transfers &&
                     *std::max_element(engine.starts.begin(), engine.starts.end()) <= kTargetSeconds;
    std::printf("all %d engine downloads started within %.0f s of being asked for (target): %s\n", transfers,
                kTargetSeconds, all ? "PASS" : "MISS");
    return engine.failed ? 1 : 0;
}
