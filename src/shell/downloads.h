// Downloads the web engine makes itself (blob: and data: links, responses it
// saves rather than shows), handed to the application one event at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vyre::shell {

struct DownloadRequested {
    std::uint64_t id;           // one per download, never reused
    std::string label;          // the window whose web view downloads; empty when none
    std::string url;
    std::string proposed_name;  // what the engine suggests; may be empty
};

struct DownloadEnded {
    std::uint64_t id;
    std::string label;
    std::string url;
    std::optional<std::filesystem::path> path;  // where the engine wrote, when known
    bool success;
    std::uint64_t received = 0;                // bytes of the body written
    std::optional<std::uint64_t> expected;     // the length the response gave, when it is the body's
};

struct DownloadHook {
    // The file to write to, or none to cancel the download. Main thread.
    std::function<std::optional<std::filesystem::path>(const DownloadRequested&)> requested;
    // Not called for a download that `requested` cancelled. Main thread.
    std::function<void(const DownloadEnded&)> ended;
};

}  // namespace vyre::shell
