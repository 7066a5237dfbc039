// A program the test starts, with its standard error kept for reading.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace vyre::test {

// The path of a program built with a test configuration ("site", ...).
std::filesystem::path test_program(const std::string& config_name);

class Program {
public:
    explicit Program(const std::filesystem::path& binary);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status once it has ended; nullopt when still running after `timeout`.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    bool running();
    void terminate();  // SIGTERM, as a session ending would
    std::string standard_error() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path stderr_path_;
};

// Polls `condition` every 50 ms until it holds or `timeout` passes.
template <typename F>
bool wait_until(F condition, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace vyre::test
