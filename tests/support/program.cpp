/*
 * Runs a program as a child in its own process group, with standard error captured in a file, and
 * checks that text for complaints when the object goes away. The output reaches the file directly,
 * or through a pipe that a thread copies from. The exit status is collected once and remembered,
 * and the waiting and signalling calls go through that check. The destructor ends the group,
 * finishes the copying and then reads the file, in that order.
 */
#include "support/program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vyre::test {
namespace fs = std::filesystem;

// For "site" this gives vyre-test-site in the directory set at build time.
fs::path test_program(const std::string& config_name) {
    return fs::path(VYRE_TEST_PROGRAM_DIR) / ("vyre-test-" + config_name);
}

Program::Program(const fs::path& binary, Options options) {
    static int counter = 0;
    // The process id and the counter keep names apart between test processes and between programs
    // of one test: stderr-4242-1.txt, then stderr-4242-2.txt.
    stderr_path_ = fs::path(getenv("HOME") ? getenv("HOME") : "/tmp") /
                   ("stderr-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".txt");
    int pipe_fds[2] = {-1, -1};
    if (options.stderr_through_pipe && pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // A group of its own lets the destructor signal the program and its helpers together
        // through the negative pid.
        setpgid(0, 0);
        // The program ignores SIGXFSZ itself: what a file size limit does to
        // it is its own.
        signal(SIGXFSZ, SIG_DFL);
        int err = options.stderr_through_pipe ? pipe_fds[1]
                                              : open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The duplicate doesn't inherit close-on-exec, so descriptor 2 survives the exec while the
        // original pipe ends don't.
        dup2(err, 2);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        // Reached when the exec failed. _exit() skips the exit handlers and stream buffers copied
        // from the test process; 127 then shows up as the exit status.
        _exit(127);
    }
    if (options.stderr_through_pipe) {
        // The copier sees the end of the pipe only when all write ends are closed, this one
        // included.
        close(pipe_fds[1]);
        // Creates the file empty before the thread starts, since the copier opens it without
        // O_CREAT.
        std::ofstream(stderr_path_, std::ios::trunc);
        stderr_copier_ = std::thread([this, from = pipe_fds[0]] { copy_stderr(from); });
    }
}

void Program::copy_stderr(int from) {
    int to = open(stderr_path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    char buffer[4096];
    while (true) {
        pollfd p{from, POLLIN, 0};
        int ready = poll(&p, 1, 100);
        // The stop flag is looked at only when the pipe has been quiet for 100 ms, so output
        // already waiting is copied first.
        if (ready == 0) {
            // A helper that left the process group may hold the pipe open.
            if (stop_copying_) break;
            continue;
        }
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // When the file couldn't be opened, the pipe is still drained, so the program doesn't
        // block on a full one.
        if (to >= 0 && write(to, buffer, static_cast<size_t>(n)) < 0) break;
    }
    if (to >= 0) close(to);
    close(from);
}

void Program::limit_file_size(unsigned long bytes) {
    rlimit limit{bytes, bytes};
    // Sets the soft and the hard limit alike, for the running process.
    if (prlimit(pid_, RLIMIT_FSIZE, &limit, nullptr) != 0) throw std::runtime_error("prlimit failed");
}

Program::~Program() {
    if (running()) {
        terminate();
        if (!wait_exit(std::chrono::seconds(5))) {
            kill(-pid_, SIGKILL);
            wait_exit(std::chrono::seconds(5));
        }
    }
    // The web engine's helpers sit in the program's process group.
    kill(-pid_, SIGKILL);
    // The copier has to be joined before the file is read below, or its last lines could be
    // missed.
    if (stderr_copier_.joinable()) {
        stop_copying_ = true;
        stderr_copier_.join();
    }
    // A warning or critical of GLib's, or a sanitizer's report in the
    // sanitizer build, is a fault of the program, whatever the test looked at.
    const std::string all = standard_error();
    std::istringstream text(all);
    for (std::string line; std::getline(text, line);) {
        if (line.find("ERROR: AddressSanitizer") != std::string::npos ||
            line.find("ERROR: LeakSanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos) {
            // The report with its stacks: the program's stderr goes with its home.
            std::string rest((std::istreambuf_iterator<char>(text)), {});
            // The remaining text has been consumed into `rest`, so the loop ends here; the message
            // is cut at 20000 characters.
            ADD_FAILURE() << "the program complained: " << line << "\n" << rest.substr(0, 20000);
            break;
        }
        if (line.find("-WARNING **") != std::string::npos || line.find("-CRITICAL **") != std::string::npos)
            ADD_FAILURE() << "the program complained: " << line;
    }
}

// A child can be reaped just once, so its status is stored and later calls answer from it. A
// normal exit gives its code, a signal 128 plus its number: SIGKILL, 9, gives 137.
bool Program::running() {
    if (status_) return false;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return r == 0;
}

std::optional<int> Program::wait_exit(std::chrono::milliseconds timeout) {
    // The condition is tested before the clock, so a timeout of 0 still checks once.
    wait_until([&] { return !running(); }, timeout);
    return status_;
}

void Program::terminate() {
    // Asking first keeps the signal from a pid that has been reaped and may belong to another
    // process by now.
    if (running()) kill(pid_, SIGTERM);
}

std::string Program::standard_error() const {
    std::ifstream in(stderr_path_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vyre::test
