// A stand-in for a desktop service on the test's session bus: it owns a
// name, serves one object from its own thread, and lets a test wait for what
// it was sent.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vyre::test {

class BusPeer {
public:
    // Answers a method call with a value (or nullptr for no value); runs on
    // the peer's own thread. It is handed the peer, as a call may come the
    // moment the name is owned, before the constructor has returned.
    using Method = std::function<GVariant*(BusPeer& self, const std::string& method, GVariant* params)>;

    // Owns `name` and serves `interface_xml` at `path`; an empty name owns
    // nothing (a listener only). Throws when the name cannot be had.
    BusPeer(std::string name, std::string path, std::string interface_xml, Method method);
    virtual ~BusPeer();
    BusPeer(const BusPeer&) = delete;
    BusPeer& operator=(const BusPeer&) = delete;

    // Emits a signal of the served interface from the served path.
    void emit(const std::string& signal, GVariant* params);
    // The peer's connection, for a method that calls out from the peer's thread.
    GDBusConnection* connection() const { return bus_; }
    // Calls `fn` on the peer's thread with its bus connection, and waits.
    void on_peer_thread(const std::function<void(GDBusConnection*)>& fn);

    // Waits until `done` holds; `done` runs under the peer's lock.
    bool wait(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // From now on calls are taken and never answered; `held()` counts them.
    void hold_calls();
    size_t held();
    // Drops off the bus, as a service that crashes: a call it holds gets
    // the bus's error for a peer that went away.
    void leave();

    // Wakes waiters after the state `wait` looks at has changed.
    void changed();
    std::mutex& lock() { return lock_; }

private:
    std::string name_, path_, interface_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool ready_ = false, failed_ = false;
    bool holding_ = false;
    std::vector<GDBusMethodInvocation*> held_;
};

}  // namespace vyre::test
