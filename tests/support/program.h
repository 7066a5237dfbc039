// A program the test starts, with its standard error kept for reading.
#pragma once

#include <sys/types.h>

#include <atomic>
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
    struct Options {
        // Standard error through a pipe that the test copies to the file: a
        // program whose files may not grow still gets its lines out.
        bool stderr_through_pipe = false;
    };

    explicit Program(const std::filesystem::path& binary) : Program(binary, Options{}) {}
    Program(const std::filesystem::path& binary, Options options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status once it has ended; nullopt when still running after `timeout`.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    bool running();
    void terminate();  // SIGTERM, as a session ending would
    std::string standard_error() const;
    // From now on the program's writes past `bytes` in any file fail with
    // EFBIG, as on a full disk; the helpers it has already started keep
    // theirs. The program, not this helper, keeps SIGXFSZ from ending it.
    void limit_file_size(unsigned long bytes);

private:
    void copy_stderr(int from);

    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path stderr_path_;
    std::thread stderr_copier_;
    std::atomic<bool> stop_copying_{false};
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
