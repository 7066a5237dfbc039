/*
 * Runs openbox as a child process and holds the constructor until the window manager has announced
 * itself on the root window. Readiness is polled over a short-lived X connection, together with a
 * check that the child is still alive. The destructor ends the child's whole process group, by
 * force if it lingers.
 */
#include "support/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "support/program.h"
#include "support/session.h"

namespace vyre::test {
namespace {

// Xlib returns 32-bit items as longs, the size of a Window, so the cast fits. An absent property
// or one of another type gives nullopt.
std::optional<::Window> window_property(Display* d, ::Window w, Atom atom) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::optional<::Window> value;
    if (XGetWindowProperty(d, w, atom, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
        data && items == 1 && format == 32)
        value = *reinterpret_cast<::Window*>(data);
    if (data) XFree(data);
    return value;
}

// An EWMH window manager names its check window on the root and on that
// window itself, after it has taken the root's substructure: from then on
// it frames and places every window that maps.
bool managing(Display* d) {
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    auto child = window_property(d, DefaultRootWindow(d), check);
    // The second lookup must name the same window: a root property left by an ended manager is not
    // enough.
    return child && window_property(d, *child, check) == child;
}

}  // namespace

WindowManager::WindowManager(const Session& session) {
    std::string display = session.display();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        setpgid(0, 0);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        setenv("DISPLAY", display.c_str(), 1);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    Display* d = XOpenDisplay(display.c_str());
    if (!d) throw std::runtime_error("cannot open the X display " + display);
    bool up = wait_until(
        [&] {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // waitpid has reaped the child, so its pid may be reused and must not be signalled
                // again.
                pid_ = -1;
                return true;  // gone; reported below
            }
            return managing(d);
        },
        std::chrono::seconds(20));
    XCloseDisplay(d);
    // After a timeout the child still runs and is killed; after an early exit stop returns at
    // once.
    if (!up || pid_ < 0) {
        stop(SIGKILL);
        throw std::runtime_error("openbox did not start on " + display);
    }
}

WindowManager::~WindowManager() { stop(SIGTERM); }

// Allows five seconds for the group leader to exit, then sends SIGKILL and reaps it.
void WindowManager::stop(int signal) {
    if (pid_ <= 0) return;
    kill(-pid_, signal);
    bool ended = wait_until([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, std::chrono::seconds(5));
    if (!ended) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

}  // namespace vyre::test
