// Download benchmark: the native download engine against the curl command
// line, fetching the same files from a loopback server in one run, reported
// as ratios engine/curl.
//
//   vyre-bench-download [--rounds N] [--sizes 256M,1G] [--curl PATH]
//
// Every download runs in a child of its own, so that child's wait4() rusage
// holds its peak memory alone; the runner stays single-threaded so that
// fork() is safe, and the server lives in a process of its own.

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "download_page.h"
#include "log_tail.h"
#include "loopback_server.h"
#include "runner.h"

// Times two ways of fetching the same generated bytes, the engine's download_file and a curl
// command, and compares their speed and peak memory. main parses the options, checks the disk
// space, forks a server and then calls run_once for each size, round and contender. run_once forks
// a child for one download, waits for it under an alarm, and has the result checked and deleted
// before it returns a Measure. Signal handlers only set flags, which the wait loop reads. Failures
// come back as empty optionals with an error text, so main can still stop the server and remove
// its directory.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using vyre::bench::make_run_root;
using vyre::bench::median;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kKiB = 1024, kMiB = 1024 * kKiB, kGiB = 1024 * kMiB;
constexpr double kThroughputTarget = 0.9;  // engine/curl, at the largest size
constexpr double kMemoryTargetMiB = 8;     // engine's peak, largest vs smallest size
// Besides the largest file: the logs, and whatever else writes there meanwhile.
constexpr std::uint64_t kSpaceMargin = 256 * kMiB;
constexpr std::size_t kChunk = 4 * kMiB;  // the server's send() size
// Spread evenly from the first byte to the last, whatever the size; must be at least 2, since the
// spacing divides by one less.
constexpr int kSpotChecks = 64;

// The handlers do nothing but set these. The wait loop in run_once does the killing and reporting,
// which would not be allowed inside a handler.
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t timed_out = 0;

void on_interrupt(int) { interrupted = 1; }
void on_alarm(int) { timed_out = 1; }

// The body repeats this block; any byte's value follows from its offset, so
// a download can be spot-checked without a copy. Touched only by the server
// process, so the runner and its children never hold it.
char body_block[kChunk];

// Takes the top byte of a 32-bit product that wraps around. Offset 0 gives 0, offset 1 gives 0x9E
// and offset 2 gives 0x3C; offset kChunk + 1 gives 0x9E again, as the block repeats.
char expected_byte(std::uint64_t offset) {
    const auto i = static_cast<std::uint32_t>(offset % kChunk);
    return static_cast<char>((i * 2654435761u) >> 24);
}

// --- the server --------------------------------------------------------

bool send_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // hung up into a false return instead of a SIGPIPE that would end the server.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void send_status(int fd, const char* status) {
    std::string text = std::string("HTTP/1.1 ") + status +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    send_all(fd, text.data(), text.size());
}

// The N of "GET /file?size=N HTTP/1.x", nothing for anything else.
std::optional<std::uint64_t> requested_size(std::string_view head) {
    const std::string_view prefix = "GET /file?size=";
    // For "GET /file?size=1024 HTTP/1.1" the rest after the prefix is "1024 HTTP/1.1": the space
    // is at 4, n becomes 1024, and what follows must start with "HTTP/1.".
    if (!head.starts_with(prefix)) return std::nullopt;
    head.remove_prefix(prefix.size());
    const auto space = head.find(' ');
    // An empty number is refused, and so is one of more than 15 digits, which keeps the sum below
    // from overflowing 64 bits.
    if (space == 0 || space == std::string_view::npos || space > 15) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : head.substr(0, space)) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (!head.substr(space + 1).starts_with("HTTP/1.")) return std::nullopt;
    return n;
}

// One request per connection; the answer ends with the connection.
void answer(int fd, const std::string& head) {
    auto size = requested_size(head);
    if (!size) {
        send_status(fd, head.starts_with("GET ") ? "404 Not Found" : "400 Bad Request");
        return;
    }
    std::string response = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                           std::to_string(*size) + "\r\nConnection: close\r\n\r\n";
    if (!send_all(fd, response.data(), response.size())) return;
    // Each pass sends up to the end of the block, then starts over at its beginning: 10 MiB goes
    // out as 4, 4 and 2 MiB. If the client leaves, the loop ends and the connection falls short of
    // its Content-Length.
    for (std::uint64_t sent = 0; sent < *size;) {
        const std::size_t at = static_cast<std::size_t>(sent % kChunk);
        const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(*size - sent, kChunk - at));
        if (!send_all(fd, body_block + at, len)) break;
        sent += len;
    }
}

[[noreturn]] void serve(int listener, pid_t runner) {
    // The kernel kills the server when the runner dies, but only if the runner dies after this
    // call. The parent check that follows catches a runner that was gone before it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != runner) _exit(0);
    // The runner's handlers came along with fork(); it stops this process
    // itself, after its last download.
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_DFL);
    for (std::size_t i = 0; i < kChunk; ++i) body_block[i] = expected_byte(i);
    // Returns only when it can no longer accept, so what follows is the error path.
    vyre::bench::serve_connections(listener, answer);
    std::perror("server: accept");
    _exit(1);
}

struct Server {
    pid_t pid = -1;
    int port = 0;
};

std::optional<Server> start_server(std::string& error) {
    // The socket is opened before the fork, so the runner learns the port without having to ask
    // the child.
    const auto listener = vyre::bench::listen_on_loopback(error);
    if (!listener) return std::nullopt;
    const pid_t runner = getpid();
    // Empties stdio's buffers, so that the child does not start with a copy of output still
    // waiting to be printed.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        ::close(listener->socket);
        return std::nullopt;
    }
    if (pid == 0) serve(listener->socket, runner);
    ::close(listener->socket);
    return Server{pid, listener->port};
}

// Waits after the kill, so that no zombie is left behind.
void stop_server(const Server& server) {
    kill(server.pid, SIGKILL);  // nothing to flush
    waitpid(server.pid, nullptr, 0);
}

// --- the contenders ----------------------------------------------------

[[noreturn]] void engine_child(const std::string& url, const fs::path& dir) {
    using namespace vyre::download;
    DownloadFileParams params;
    params.url = url;
    params.filename = "download.bin";
    const DownloadSettings settings = vyre::bench::direct_settings(dir);
    vyre::bench::QuietPage page;
    // Runs in the forked child, without an exec. Its stderr is already the job's log, from which
    // run_once quotes when the exit status is not 0.
    auto done = download_file(params, settings, page);
    if (!done) {
        std::fprintf(stderr, "download_file: %s\n", done.error().c_str());
        std::fflush(stderr);
        _exit(1);
    }
    // _exit skips the exit handlers and static destructors inherited from the runner.
    _exit(0);
}

// The values serve as indexes into kNames and into main's pairs of results, so the order of both
// must stay the same.
enum class Contender { Engine, Curl };
constexpr const char* kNames[] = {"engine", "curl"};

struct Measure {
    double seconds = 0;
    double peak_mib = 0;
};

struct Job {
    Contender who;
    std::string url;
    fs::path dir;  // empty, the child's alone
    // Kept outside `dir`, where it would count as a second file and fail the check.
    fs::path log;
    std::uint64_t size;
};

// Proxy variables would send curl elsewhere; the engine ignores them too.
std::vector<std::string> environment_without_proxies() {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        // The name is compared in lower case, as both spellings are in use: HTTPS_PROXY,
        // http_proxy and no_proxy are all dropped.
        std::string name(*e, std::strcspn(*e, "="));
        std::string lower;
        for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.ends_with("_proxy")) continue;
        out.emplace_back(*e);
    }
    return out;
}

// The one download in the directory, checked and removed; an error text.
std::optional<std::string> check_and_remove(const Job& job) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(job.dir, ec)) found.push_back(entry.path());
    if (ec) return "cannot list " + job.dir.string() + ": " + ec.message();
    auto remove_all_found = [&] {
        for (const auto& p : found) fs::remove(p, ec);
    };
    // A second file, such as a partial download left behind, is as much a failure as none at all.
    if (found.size() != 1) {
        remove_all_found();
        return "expected one file in the download directory, found " + std::to_string(found.size());
    }
    const fs::path file = found.front();
    // Anything but a regular file counts as 0 bytes, which never matches, since parse_size refuses
    // a size of 0.
    const auto size = fs::is_regular_file(file, ec) ? fs::file_size(file, ec) : 0;
    std::optional<std::string> problem;
    if (ec || size != job.size) {
        problem = file.filename().string() + " has " + std::to_string(size) + " bytes, expected " +
                  std::to_string(job.size);
    } else if (int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC); fd < 0) {
        problem = "cannot open " + file.string() + ": " + std::strerror(errno);
    } else {
        for (int i = 0; i < kSpotChecks && !problem; ++i) {
            // Check 0 falls on byte 0 and check 63 on the last byte. For 256 MiB, check 1 is at
            // 268435455 / 63 = 4260880, which lies 66576 bytes into the second block. Sizes stop
            // at 64 GiB, so the product stays far below 64 bits.
            const std::uint64_t at = (job.size - 1) * static_cast<std::uint64_t>(i) / (kSpotChecks - 1);
            char c;
            if (::pread(fd, &c, 1, static_cast<off_t>(at)) != 1 || c != expected_byte(at))
                problem = file.filename().string() + ": wrong content at byte " + std::to_string(at);
        }
        ::close(fd);
    }
    remove_all_found();
    return problem;
}

// Runs one download in a child and waits for it: its wall time and peak RSS.
std::optional<Measure> run_once(const Job& job, const std::string& curl, const std::vector<std::string>& curl_env,
                                std::string& error) {
    fs::create_directories(job.dir);
    const fs::path target = job.dir / "download.bin";
    // -q has to come first to keep curl from reading the user's .curlrc, whose settings could
    // change what is measured; -s turns the progress meter off.
    std::vector<std::string> args = {curl, "-q", "-s", "-o", target.string(), job.url};
    std::vector<char*> argv, envp;
    // argv points into the strings of args, and envp into those of curl_env, so neither may change
    // before the exec. Both are built before the clock starts.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (const auto& e : curl_env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    // Catches a signal that came between two downloads, when no wait was there to notice it.
    if (interrupted) {
        error = "interrupted";
        return std::nullopt;
    }
    const pid_t runner = getpid();
    std::fflush(nullptr);
    // The time runs from before the fork until the child is reaped, so process start and exit
    // count for both contenders, and loading the program counts for curl.
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != runner) _exit(127);
        // The engine's child never calls exec and would keep the runner's handlers, which merely
        // set a flag in its own copy of memory. With the defaults back, Ctrl-C ends it.
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGALRM, SIG_DFL);
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(job.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        // Does not return, so only curl's child reaches the execve.
        if (job.who == Contender::Engine) engine_child(job.url, job.dir);
        execve(argv[0], argv.data(), envp.data());
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }

    // Generous: a stall of the child, not a slow machine, should trip it.
    const unsigned limit = 60 + static_cast<unsigned>(job.size / (16 * kMiB));
    // Cleared before the alarm is set, so that an earlier timeout cannot count against this child.
    // The limit grows with the size: 76 s for 256 MiB, 124 s for 1 GiB.
    timed_out = 0;
    alarm(limit);
    int status = 0;
    rusage usage{};
    std::string why;
    for (;;) {
        // A signal makes wait4 fail with EINTR. The first reason is noted and the child killed,
        // then the loop waits again to reap it; once `why` is set, later signals change nothing.
        if (wait4(pid, &status, 0, &usage) == pid) break;
        if (errno != EINTR) {
            error = std::string("wait4: ") + std::strerror(errno);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return std::nullopt;
        }
        if (why.empty() && (interrupted || timed_out)) {
            why = interrupted ? "interrupted" : "did not finish within " + std::to_string(limit) + " s";
            kill(pid, SIGKILL);
        }
    }
    const auto end = Clock::now();
    alarm(0);

    const std::string name = kNames[static_cast<int>(job.who)];
    // Puts the contender's name and the end of its log into `error`, and deletes whatever was
    // downloaded so that it takes no room.
    auto failed = [&](std::string what) {
        const std::string output = vyre::bench::tail(job.log, 20);
        error = name + ": " + what + (output.empty() ? " (no output)\n" : "; its output:\n" + output);
        std::error_code ec;
        fs::remove_all(job.dir, ec);
        return std::nullopt;
    };
    // Looked at before the exit status: a child killed here would otherwise be reported as killed
    // by signal 9, with the reason lost.
    if (!why.empty()) return failed(why);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return failed(WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                        : "killed by signal " + std::to_string(WTERMSIG(status)));
    // Only a download that passed its check is measured; the check lies outside the timed span.
    if (auto problem = check_and_remove(job)) return failed(*problem);

    Measure m;
    m.seconds = std::chrono::duration<double>(end - start).count();
    m.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    return m;
}

// --- reporting ---------------------------------------------------------

std::string size_label(std::uint64_t bytes) {
    // Picks the largest unit that divides the size exactly, so nothing is rounded: 1536 MiB stays
    // "1536 MiB" and does not become 1.5 GiB.
    if (bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + " B";
}

double mb_per_s(std::uint64_t bytes, double seconds) { return static_cast<double>(bytes) / 1e6 / seconds; }

// The peak of a forked child that does nothing: the part of each
// contender's peak that is the runner's pages, present before it starts.
double fork_floor_mib() {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    if (pid < 0) return 0;
    int status;
    rusage usage{};
    // A signal may interrupt the wait, so it is tried again. If fork or the wait fails for good,
    // the result is 0.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// "curl 7.88.1 (x86_64...) libcurl/..." -> "curl 7.88.1"
std::string first_words(std::string text, int words) {
    std::size_t at = 0;
    // Each round finds the next space, starting one past the last one. With two words, "curl
    // 7.88.1 (x86_64" gives 4, then 11, and the text is cut to 11 characters. Text with fewer
    // words is left whole.
    for (int i = 0; i < words && at != std::string::npos; ++i) at = text.find(' ', at + (i > 0));
    if (at != std::string::npos) text.resize(at);
    return text;
}

// Gives an empty string when the command cannot be started or prints nothing; a line longer than
// the buffer is cut.
std::string first_line_of(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        if (std::fgets(buf, sizeof buf, p)) out = buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// --- options -----------------------------------------------------------

// "256M", "1G", "64K" (binary units, an optional "iB") or plain bytes.
std::optional<std::uint64_t> parse_size(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && digits < 12 && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // At most 12 digits are read, so a thirteenth is taken for a unit and refused.
    if (digits == 0) return std::nullopt;
    // "256M" gives n = 256 and scale = 1048576, so 268435456 bytes. "K", "KB" and "KiB" all mean
    // 1024, while plain bytes take no suffix at all.
    std::uint64_t n = std::strtoull(std::string(text.substr(0, digits)).c_str(), nullptr, 10);
    std::string_view unit = text.substr(digits);
    std::uint64_t scale = 1;
    if (!unit.empty()) {
        switch (unit.front()) {
            case 'K': case 'k': scale = kKiB; break;
            case 'M': case 'm': scale = kMiB; break;
            case 'G': case 'g': scale = kGiB; break;
            default: return std::nullopt;
        }
        unit.remove_prefix(1);
        if (!unit.empty() && unit != "iB" && unit != "B") return std::nullopt;
    }
    // The limit of 64 GiB is divided by the scale, so that n * scale is never computed for a value
    // that is too large: 64G passes, 65G does not.
    if (n == 0 || n > 64 * kGiB / scale) return std::nullopt;
    return n * scale;
}

std::optional<std::vector<std::uint64_t>> parse_sizes(std::string_view text) {
    std::vector<std::uint64_t> out;
    while (true) {
        const auto comma = text.find(',');
        // An empty item, as in "16M,,64M" or after a trailing comma, has no digits and makes the
        // whole list fail.
        auto size = parse_size(text.substr(0, comma));
        if (!size) return std::nullopt;
        out.push_back(*size);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // main relies on this order: it takes the last size as the largest, for the disk space and the
    // targets, and the first as the smallest.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::optional<std::string> find_in_path(const std::string& name) {
    // execve does not search PATH, so the search is done here. A name with a slash is taken as a
    // path and made absolute.
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? std::optional(fs::absolute(name).string()) : std::nullopt;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        // Empty entries in PATH are skipped, not read as the current directory.
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    std::vector<std::uint64_t> sizes = {256 * kMiB, kGiB};
    std::string curl_name = "curl";
    if (!vyre::bench::Options()
             .count("--rounds", rounds, 1, 1000, "rounds per size, the median is reported (default 3)")
             .value("--sizes", "LIST",
                    [&](const char* text) {
                        // The defaults are replaced only by a list that parsed in full.
                        auto parsed = parse_sizes(text);
                        if (parsed) sizes = *parsed;
                        return parsed.has_value();
                    },
                    "comma-separated sizes, e.g. 16M,64M (default 256M,1G)")
             .value("--curl", "PATH",
                    [&](const char* path) {
                        curl_name = path;
                        return true;
                    },
                    "the reference command (default: curl on PATH)")
             .parse(argc, argv))
        return 2;
    const auto curl = find_in_path(curl_name);
    if (!curl) {
        std::fprintf(stderr, "cannot find %s\n", curl_name.c_str());
        return 1;
    }

    const auto made = make_run_root("download");
    if (!made) return 1;
    const fs::path root = *made;
    std::error_code ec;
    // One download exists at a time: each is removed once measured.
    const std::uint64_t needed = sizes.back() + kSpaceMargin;
    struct statvfs vfs{};
    // f_bavail counts the blocks open to ordinary users, without those reserved for root. If
    // statvfs itself fails, the zeroed struct makes the message report 0 MiB free.
    if (statvfs(root.c_str(), &vfs) != 0 || static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize < needed) {
        const double free_mib = static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize) / kMiB;
        std::fprintf(stderr, "not enough room in %s: %.0f MiB free, %.0f MiB needed (largest size + %llu MiB)\n",
                     root.parent_path().c_str(), free_mib, static_cast<double>(needed) / kMiB,
                     static_cast<unsigned long long>(kSpaceMargin / kMiB));
        fs::remove_all(root, ec);
        return 2;
    }

    struct sigaction sa{};
    sa.sa_handler = on_interrupt;  // no SA_RESTART: wait4 must wake up
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Without a handler, SIGALRM would end the runner itself instead of waking its wait.
    sa.sa_handler = on_alarm;
    sigaction(SIGALRM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    auto server = start_server(error);
    if (!server) {
        std::fprintf(stderr, "%s\n", error.c_str());
        fs::remove_all(root, ec);
        return 1;
    }
    const std::vector<std::string> curl_env = environment_without_proxies();
    const std::string base = "http://127.0.0.1:" + std::to_string(server->port) + "/file?size=";

    std::string sizes_text;
    for (auto s : sizes) sizes_text += (sizes_text.empty() ? "" : ", ") + size_label(s);
    std::printf("download benchmark: %d round%s per size (%s), server 127.0.0.1:%d, files in %s\n", rounds,
                rounds == 1 ? "" : "s", sizes_text.c_str(), server->port, root.c_str());
    std::printf("engine: download_file over %s; reference: %s -q -s -o FILE URL (%s)\n",
                first_words(curl_version(), 1).c_str(), curl->c_str(),
                first_words(first_line_of("'" + *curl + "' --version 2>/dev/null"), 2).c_str());
    std::printf("a forked child that does nothing peaks at %.1f MiB: both peaks below include it\n",
                fork_floor_mib());
    std::fflush(stdout);

    struct Summary {
        std::uint64_t size;
        // In both arrays index 0 is the engine and 1 is curl, as in Contender.
        double mbps[2];
        double peak[2];
    };
    std::vector<Summary> summaries;
    // Once the server runs, a failure clears this and leaves the loops instead of returning, so
    // that the server is stopped and the directory removed below.
    bool ok = true;
    int job_number = 0;
    for (auto size : sizes) {
        std::vector<double> mbps[2], peak[2];
        const std::string label = size_label(size);
        for (int round = 0; round < rounds && ok; ++round) {
            // Alternate who goes first: neither always meets the warmer page cache.
            const int first = round % 2;
            Measure got[2];
            for (int k = 0; k < 2 && ok; ++k) {
                // In round 0 the engine goes first, in round 1 curl. Results are stored under
                // `who`, not k, so the order of running does not show in the figures.
                const int who = (first + k) % 2;
                // The running number gives every download a directory of its own, which
                // check_and_remove needs in order to find exactly one file.
                const std::string tag = std::to_string(job_number++) + "-" + kNames[who];
                Job job{static_cast<Contender>(who), base + std::to_string(size), root / tag, root / (tag + ".log"),
                        size};
                auto m = run_once(job, *curl, curl_env, error);
                if (!m) {
                    std::fprintf(stderr, "failed at %s, round %d: %s", label.c_str(), round + 1, error.c_str());
                    ok = false;
                    break;
                }
                got[who] = *m;
                mbps[who].push_back(mb_per_s(size, m->seconds));
                peak[who].push_back(m->peak_mib);
            }
            if (!ok) break;
            std::printf("%8s round %d: engine %6.0f MB/s %6.1f MiB | curl %6.0f MB/s %6.1f MiB (%s first)\n",
                        label.c_str(), round + 1, mb_per_s(size, got[0].seconds), got[0].peak_mib,
                        mb_per_s(size, got[1].seconds), got[1].peak_mib, kNames[first]);
            std::fflush(stdout);
        }
        if (!ok) break;
        // Reached only when every round succeeded, so each median is taken over the full number of
        // rounds.
        Summary s{size, {median(mbps[0]), median(mbps[1])}, {median(peak[0]), median(peak[1])}};
        summaries.push_back(s);
        std::printf("%8s: %s; peak RSS engine %.1f MiB, curl %.1f MiB\n", label.c_str(),
                    vyre::bench::ratio_text("engine", s.mbps[0], "curl", s.mbps[1], "MB/s").c_str(), s.peak[0],
                    s.peak[1]);
        std::fflush(stdout);
    }
    stop_server(*server);
    fs::remove_all(root, ec);
    if (!ok) return 1;

    // There is at least one summary here: parse_sizes never gives an empty list, and a failed run
    // has already returned.
    const Summary& large = summaries.back();
    // An engine at 900 MB/s against curl at 1000 gives 0.90, which just meets the target.
    const double ratio = large.mbps[0] / large.mbps[1];
    std::printf("throughput at %s: engine/curl %.2f (target at least %.2f of curl): %s\n",
                size_label(large.size).c_str(), ratio, kThroughputTarget,
                ratio >= kThroughputTarget ? "PASS" : "MISS");
    if (summaries.size() >= 2) {
        const Summary& small = summaries.front();
        // Compares the engine with itself, so the runner's pages, which are part of both peaks,
        // largely cancel out. The absolute value is tested: a drop of more than the target is a
        // MISS too.
        const double diff = large.peak[0] - small.peak[0];
        std::printf("engine peak memory, %s vs %s: %+.1f MiB (target within %.0f MiB): %s\n",
                    size_label(large.size).c_str(), size_label(small.size).c_str(), diff, kMemoryTargetMiB,
                    std::abs(diff) <= kMemoryTargetMiB ? "PASS" : "MISS");
    } else {
        std::printf("engine peak memory: needs two sizes to compare (target within %.0f MiB): n/a\n",
                    kMemoryTargetMiB);
    }
    std::printf("medians of %d rounds; MB = 10^6 bytes; peak RSS is each child's ru_maxrss from wait4()\n", rounds);
    // A MISS does not change the exit status; 0 means that every download finished and passed its
    // check.
    return 0;
}
