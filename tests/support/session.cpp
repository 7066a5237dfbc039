/*
 * Builds a private desktop for a test: temporary folders, Xvfb and a session bus, published
 * through process-wide environment variables. Each variable must be set before the fork that needs
 * it, as children inherit the environment. Both servers report on descriptor 3, and an empty line
 * means the start failed.
 */
#include "support/session.h"

#include <signal.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace vyre::test {
namespace fs = std::filesystem;

namespace {

// Starts `argv` with descriptor `fd` on a pipe and the standard streams on
// /dev/null; returns the pid and the first line written to `fd`.
pid_t spawn_reading_line(std::vector<std::string> argv, std::string& line, int out_fd_in_child) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (fds[0] != out_fd_in_child) close(fds[0]);
        dup2(fds[1], out_fd_in_child);
        // If the pipe already has the wanted number, dup2 changes nothing and closing it would
        // lose the child's write end.
        if (fds[1] != out_fd_in_child) close(fds[1]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (null > 3) close(null);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // With the parent's write end closed, a child that dies early gives end of file instead of
    // blocking the read below.
    close(fds[1]);
    line.clear();
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(fds[0]);
    return pid;
}

// Signals the child's process group, then the child itself, and waits to reap it. The check comes
// first because kill with -1 would reach every process the user may signal.
void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}  // namespace

Session::Session() {
    char tmpl[] = "/tmp/vyre-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    home_ = tmpl;
    for (const char* sub : {"data", "config", "cache", "runtime"}) fs::create_directories(home_ / sub);
    fs::permissions(home_ / "runtime", fs::perms::owner_all);
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home_ / "runtime").c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("WAYLAND_DISPLAY");

    std::string number;
    // Xvfb picks a free display number itself: "99" on the pipe becomes ":99".
    xvfb_ = spawn_reading_line({"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"},
                               number, 3);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);

    std::string address;
    // The address comes on a pipe of its own: services the bus starts inherit
    // its standard output, and must not find a closed pipe there.
    bus_ = spawn_reading_line({"dbus-daemon", "--session", "--nofork", "--print-address=3"}, address, 3);
    if (address.empty()) throw std::runtime_error("dbus-daemon did not start");
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

Session::~Session() {
    stop(bus_);
    stop(xvfb_);
    std::error_code ec;
    // After a failure the home folder stays on disk. The error code keeps a failed removal from
    // throwing out of the destructor.
    if (!::testing::Test::HasFailure()) fs::remove_all(home_, ec);
}

}  // namespace vyre::test
