#include "support/program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vyre::test {
namespace fs = std::filesystem;

fs::path test_program(const std::string& config_name) {
    return fs::path(VYRE_TEST_PROGRAM_DIR) / ("vyre-test-" + config_name);
}

Program::Program(const fs::path& binary) {
    static int counter = 0;
    stderr_path_ = fs::path(getenv("HOME") ? getenv("HOME") : "/tmp") /
                   ("stderr-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".txt");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        setpgid(0, 0);
        int err = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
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
    // A warning or critical of GLib's is a fault of the program, whatever
    // the test looked at.
    std::istringstream text(standard_error());
    for (std::string line; std::getline(text, line);)
        if (line.find("-WARNING **") != std::string::npos || line.find("-CRITICAL **") != std::string::npos)
            ADD_FAILURE() << "the program complained: " << line;
}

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
    wait_until([&] { return !running(); }, timeout);
    return status_;
}

void Program::terminate() {
    if (running()) kill(pid_, SIGTERM);
}

std::string Program::standard_error() const {
    std::ifstream in(stderr_path_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vyre::test
