// Downloads-at-once benchmark: many downloads of the same name asked for at
// once from a loopback server; every one must end whole, under a name of its
// own. Timed against the same downloads one after the other.
//
//   vyre-bench-downloads-at-once [--transfers N] [--mib M] [--rounds R]
//
// Two contenders, one after the other in this process:
// - at once: start_download for every file, as a page asking for all of them;
// - one by one: download_file, each after the last has ended (the reference).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "download_page.h"
#include "loopback_server.h"
#include "runner.h"

namespace {

namespace fs = std::filesystem;
using vyre::bench::make_run_root;
using vyre::bench::median;
using Clock = std::chrono::steady_clock;

// File n's bytes: a stream of its own, so that two files never match.
struct Body {
    // Adding 1 keeps file 0 off a zero seed, which the shifts and XORs in fill would leave at zero
    // for ever. The multiplier is odd, so different n give different seeds modulo 2^64.
    explicit Body(int n) : state(0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(n + 1)) {}
    // Each byte takes one step of the state, which carries over between calls. Filling 65536 bytes
    // and then 10 gives the same stream as filling 65546 at once, so chunk sizes never change a
    // file's content.
    void fill(char* out, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            out[i] = static_cast<char>(state >> 56);
        }
    }
    std::uint64_t state;
};

// FNV-1a, 64 bits.
struct Checksum {
    void add(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and flip
            // the upper bits of the sum as well.
            value ^= static_cast<unsigned char>(data[i]);
            value *= 0x100000001B3ull;
        }
    }
    std::uint64_t value = 0xCBF29CE484222325ull;
};

// Builds the sum file n must have on disk without holding the file: 8 MiB pass through the buffer
// in 128 chunks. It has to draw from Body just as FileServer::serve does, or no download would
// match.
std::uint64_t body_checksum(int n, std::size_t bytes) {
    Body body(n);
    Checksum sum;
    std::vector<char> chunk(1 << 16);
    for (std::size_t left = bytes; left > 0;) {
        std::size_t k = std::min(left, chunk.size());
        body.fill(chunk.data(), k);
        sum.add(chunk.data(), k);
        left -= k;
    }
    return sum.value;
}

// None means the file could not be opened; an empty file still gives a sum, the starting value.
std::optional<std::uint64_t> file_checksum(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Checksum sum;
    std::vector<char> chunk(1 << 16);
    // The last read usually comes up short and sets the fail bit, so gcount decides whether there
    // is still data to add. A file of 100000 bytes gives 65536, then 34464, then 0, which ends the
    // loop.
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
        sum.add(chunk.data(), static_cast<std::size_t>(in.gcount()));
    return sum.value;
}

// Answers GET /f/<n> with file n, every one named "same.bin".
class FileServer {
public:
    explicit FileServer(std::size_t bytes)
        : bytes_(bytes), server_([this](int fd, const std::string& head) { serve(fd, head); }) {}
    int port() const { return server_.port(); }

private:
    // Runs on the connection's own thread, several at a time. It needs no lock because it works on
    // locals and on bytes_, which is not written after construction.
    void serve(int fd, const std::string& head) {
        int n = vyre::bench::requested_number(head, "/f/");
        std::string response = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                               "Content-Disposition: attachment; filename=\"same.bin\"\r\nContent-Length: " +
                               std::to_string(bytes_) + "\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL turns a connection the client has closed into a failed send; the default
        // SIGPIPE would end the whole benchmark. A short or failed send stops the body, leaving
        // fewer bytes than Content-Length announced.
        bool sent = ::send(fd, response.data(), response.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(response.size());
        Body body(n);
        std::vector<char> chunk(1 << 16);
        for (std::size_t left = bytes_; sent && left > 0;) {
            std::size_t k = std::min(left, chunk.size());
            body.fill(chunk.data(), k);
            sent = ::send(fd, chunk.data(), k, MSG_NOSIGNAL) == static_cast<ssize_t>(k);
            left -= k;
        }
    }

    // Must stay declared before server_: members are initialised in this order, and server_ starts
    // accepting inside its constructor, so a request could otherwise read bytes_ too early.
    std::size_t bytes_;
    vyre::bench::LoopbackServer server_;
};

// One contender's result for one round. Failures the downloader reported and faults found on disk
// are kept apart, so a download that claims success but left wrong bytes still counts.
struct Outcome {
    double seconds = 0;
    int failed = 0;
    std::vector<std::string> problems;  // what the check of the folder found
};

// Every body exactly once, each in a file of its own.
void check_folder(const fs::path& dir, const std::map<std::uint64_t, int>& expected, Outcome& out) {
    // Three checks work together: each file matches a sent body, no body appears twice, and the
    // number of files equals the number expected. If file 3 is saved twice and file 5 is missing,
    // the count still fits, and only this set shows it.
    std::set<int> seen;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        names.insert(name);
        auto sum = file_checksum(e.path());
        // A file that cannot be read is treated like one with unknown content.
        auto it = sum ? expected.find(*sum) : expected.end();
        if (it == expected.end()) {
            out.problems.push_back(name + " matches no file the server sent");
            continue;
        }
        if (!seen.insert(it->second).second) out.problems.push_back(name + " holds a file saved twice");
    }
    if (names.size() != expected.size())
        out.problems.push_back(std::to_string(names.size()) + " files for " + std::to_string(expected.size()) +
                               " downloads");
}

Outcome run(bool at_once, int transfers, FileServer& server, const std::map<std::uint64_t, int>& expected,
            const fs::path& dir) {
    using namespace vyre::download;
    // Files left by the previous round would upset both the names and the count in check_folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const DownloadSettings settings = vyre::bench::direct_settings(dir);
    auto page = std::make_shared<vyre::bench::QuietPage>();
    // The callbacks share ownership of the counters, so these live as long as any callback that
    // may still touch them.
    auto ended = std::make_shared<std::atomic<int>>(0);
    auto failed = std::make_shared<std::atomic<int>>(0);
    Outcome out;
    const auto start = Clock::now();
    for (int i = 0; i < transfers; ++i) {
        DownloadFileParams params;
        params.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/f/" + std::to_string(i);
        params.filename = "same.bin";
        if (at_once) {
            start_download(params, settings, page, [ended, failed](vyre::Result<void> r) {
                // The failure is counted before the end, so once ended reaches the total, failed
                // is final too.
                if (!r) ++*failed;
                ++*ended;
            });
        } else {
            if (!download_file(params, settings, *page)) ++*failed;
            ++*ended;
        }
    }
    // Delivers the callbacks of the downloads started together. After one-by-one downloads the
    // count is already full and this returns at once.
    vyre::bench::run_main_loop_until([&] { return ended->load() == transfers; });
    // The clock stops before the folder check, so reading the files back is not timed.
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    out.failed = failed->load();
    check_folder(dir, expected, out);
    return out;
}

}  // namespace

// Exits with 0 when every download passed, 1 when one did not or no run folder could be made, and
// 2 on bad options. Speed has no say in it.
int main(int argc, char** argv) {
    int transfers = 32, rounds = 3, mib = 8;
    if (!vyre::bench::Options()
             .count("--transfers", transfers, 1, 64, "downloads asked for at once (default 32)")
             .count("--mib", mib, 1, 256, "size of each file in MiB (default 8)", "M")
             .count("--rounds", rounds, 1, 100, "rounds, each running both contenders (default 3)", "R")
             .parse(argc, argv))
        return 2;
    const std::size_t bytes = static_cast<std::size_t>(mib) << 20;
    const auto made = make_run_root("many");
    if (!made) return 1;
    const fs::path root = *made;

    std::map<std::uint64_t, int> expected;
    // Maps each checksum to its file number, worked out before any round so that it costs neither
    // contender time.
    for (int i = 0; i < transfers; ++i) expected.emplace(body_checksum(i, bytes), i);
    FileServer server(bytes);
    std::printf("downloads-at-once benchmark: %d downloads of %d MiB, all named same.bin, server 127.0.0.1:%d\n",
                transfers, mib, server.port());
    std::fflush(stdout);

    std::vector<double> at_once, one_by_one;
    bool whole = true;
    for (int round = 0; round < rounds; ++round) {
        Outcome got[2];
        // Alternate who goes first so neither always meets the colder caches.
        for (int k = 0; k < 2; ++k) {
            // Round 0 runs at once first, round 1 one by one first. Slot 0 of got holds the
            // at-once result in either order.
            const bool together = (round + k) % 2 == 0;
            got[together ? 0 : 1] = run(together, transfers, server, expected, root / (together ? "at-once" : "one-by-one"));
        }
        for (int s = 0; s < 2; ++s) {
            for (const auto& p : got[s].problems) std::printf("  %s: %s\n", s == 0 ? "at once" : "one by one", p.c_str());
            if (got[s].failed || !got[s].problems.empty()) whole = false;
        }
        at_once.push_back(got[0].seconds);
        one_by_one.push_back(got[1].seconds);
        // Decimal megabytes: 32 files of 8 MiB are 268435456 bytes, or 268.4 MB, so a round of 2 s
        // prints 134 MB/s.
        const double total_mb = static_cast<double>(bytes) * transfers / 1e6;
        std::printf("round %2d: at once %6.2f s (%5.0f MB/s, %d failed) | one by one %6.2f s (%5.0f MB/s, %d failed)\n",
                    round + 1, got[0].seconds, total_mb / got[0].seconds, got[0].failed, got[1].seconds,
                    total_mb / got[1].seconds, got[1].failed);
        std::fflush(stdout);
    }
    // With an error code, a cleanup that fails does not throw and leaves the verdict as it is.
    std::error_code ec;
    fs::remove_all(root, ec);
    const double a = median(at_once), b = median(one_by_one);
    std::printf("all %d at once: %.2f s, one by one %.2f s, time ratio at once/one by one %.2f\n", transfers, a, b, a / b);
    std::printf("every download complete, intact (checksums) and under a name of its own: %s\n",
                whole ? "PASS" : "FAIL");
    return whole ? 0 : 1;
}
