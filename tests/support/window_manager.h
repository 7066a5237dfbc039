// A window manager on the test's own display (Debian's openbox, with its
// stock configuration), for the tests that need windows framed, placed and
// moved as on a desktop. Opt-in: a Session alone runs none.
#pragma once

#include <sys/types.h>

namespace vyre::test {

class Session;

class WindowManager {
public:
    // Starts openbox on the session's display and returns once it manages
    // windows; throws when it does not.
    explicit WindowManager(const Session& session);
    ~WindowManager();  // stops it
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    void stop(int signal);

    pid_t pid_ = -1;
};

}  // namespace vyre::test
