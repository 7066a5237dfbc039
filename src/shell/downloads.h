// Downloads the web engine makes itself (blob: and data: links, responses it
// saves rather than shows), handed to the application one event at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vyre::shell {

struct DownloadRequested {
    std::uint64_t id = 0;       // one per download, never reused
    std::string label;          // the window whose web view downloads; empty when none
    std::string url;
    std::string proposed_name;  // what the engine suggests; may be empty
    std::string method;         // of the request, "GET" for a link
    // The body comes in HTTP/1.1 chunks. The engine takes a connection
    // closed between two chunks for the body's end, so for such a body it
    // cannot tell a complete download from a cut one.
    bool chunked = false;
    std::string user_agent;               // the web view's
    std::optional<std::string> page_url;  // the web view's address
};

// Why the engine's download did not end complete.
enum class DownloadFailure {
    Network,      // the transfer broke off
    Destination,  // the file could not be written
    Stalled,      // no data came for the hook's stall limit
    Stopped,      // the program quits
    Other,
};

struct DownloadEnded {
    std::uint64_t id;
    std::string label;
    std::string url;
    std::optional<std::filesystem::path> path;  // where the engine wrote, when known
    std::optional<DownloadFailure> failure;     // none: the engine reports it complete
    std::string error;                          // the engine's text for the failure
    std::uint64_t received = 0;                 // bytes of the body written
    std::optional<std::uint64_t> expected;      // the length the response gave, when it is the body's
};

struct DownloadHook {
    // The file to write to, or none to cancel the download. Main thread.
    std::function<std::optional<std::filesystem::path>(const DownloadRequested&)> requested;
    // Not called for a download that `requested` cancelled. Main thread.
    std::function<void(const DownloadEnded&)> ended;
    // A download that receives nothing for this long is given up; zero: never.
    std::chrono::seconds stall_limit{0};
};

// Whether a transfer has gone without data for its limit.
class StallWatch {
public:
    using Clock = std::chrono::steady_clock;
    StallWatch(std::chrono::seconds limit, Clock::time_point now) : limit_(limit), last_data_(now) {}
    void data(Clock::time_point now) { last_data_ = now; }
    bool stalled(Clock::time_point now) const { return limit_.count() > 0 && now - last_data_ >= limit_; }
    // When it stalls unless data comes first; none without a limit.
    std::optional<Clock::time_point> deadline() const {
        if (limit_.count() <= 0) return std::nullopt;
        return last_data_ + limit_;
    }

private:
    std::chrono::seconds limit_;
    Clock::time_point last_data_;
};

}  // namespace vyre::shell
