// A Secret Service on the session's own bus: gnome-keyring, its login
// keyring made and unlocked from a password, as a desktop login would.
#pragma once

#include <sys/types.h>

#include <string>

namespace vyre::test {

class Session;

class Keyring {
public:
    // Returns once the daemon owns its name on the bus; throws when it does not.
    explicit Keyring(const Session& session);
    ~Keyring();
    Keyring(const Keyring&) = delete;
    Keyring& operator=(const Keyring&) = delete;

    // Locks the login keyring, as a screen lock would; opening it again
    // takes its password ("login password") in the keyring's own prompt.
    void lock();
    // The process that shows that prompt (the bus starts it when the daemon
    // first asks); -1 while there is none.
    pid_t prompter() const;

private:
    pid_t pid_ = -1;
};

// A session bus of its own on which no service can be started, so nothing
// answers for the Secret Service; its address, for a program's environment.
class BareBus {
public:
    BareBus();
    ~BareBus();
    BareBus(const BareBus&) = delete;
    BareBus& operator=(const BareBus&) = delete;
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
    std::string config_;
};

}  // namespace vyre::test
