// Stand-ins for the desktop's notification server and for a launcher that
// watches the program's badge.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/bus_peer.h"

namespace vyre::test {

struct Notified {
    unsigned id = 0, replaces = 0;
    std::string app_name, icon, summary, body;
    std::vector<std::string> actions;
};

// org.freedesktop.Notifications, with the capabilities a test gives it.
class NotificationServer {
public:
    explicit NotificationServer(std::vector<std::string> capabilities = {"actions", "body", "body-markup"});
    ~NotificationServer();

    std::vector<Notified> notified() const;
    std::vector<unsigned> closed() const;
    std::optional<Notified> wait_for_notify(std::chrono::milliseconds timeout, size_t nth = 1) const;
    bool wait_for_close(std::chrono::milliseconds timeout, size_t nth = 1) const;
    // Until the server has been asked for its capabilities `nth` times.
    bool wait_for_capability_read(std::chrono::milliseconds timeout, size_t nth = 1) const;
    // As when the user clicks the notification.
    void invoke(unsigned id, const std::string& action = "default");
    // As when the server closes it; reason 2: the user dismissed it.
    void close(unsigned id, unsigned reason = 2);
    // The server as it hangs, then as it crashes (see BusPeer).
    BusPeer& peer();

private:
    struct State;
    std::unique_ptr<State> state_;
};

struct LauncherUpdate {
    std::string app_uri;
    std::optional<long long> count;
    std::optional<bool> count_visible, urgent;
};

// Listens for com.canonical.Unity.LauncherEntry updates.
class LauncherWatch {
public:
    LauncherWatch();
    ~LauncherWatch();
    std::vector<LauncherUpdate> updates() const;
    // Waits for an update that `ok` accepts; `ok` runs under the watch's lock,
    // so it must not call back into the watch.
    std::optional<LauncherUpdate> wait_for(const std::function<bool(const LauncherUpdate&)>& ok,
                                           std::chrono::milliseconds timeout) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// org.kde.StatusNotifierWatcher: takes the items that register.
class TrayWatcher {
public:
    // A watcher that `reads_menu_at_registration` asks each item for its
    // menu inside the registration call, as an eager panel does.
    explicit TrayWatcher(bool reads_menu_at_registration = false);
    ~TrayWatcher();
    std::vector<std::string> registered() const;  // the names the items gave
    // What asking for the menu at registration gave, an entry per item: the
    // number of top-level entries, or the bus's error.
    struct MenuRead {
        int entries = -1;
        std::string error;
    };
    std::vector<MenuRead> menus_at_registration() const;
    // The first item's name, once one has registered.
    std::optional<std::string> wait_for_item(std::chrono::milliseconds timeout) const;
    // Calls `method` of `interface` on the item's `path`; the reply, or
    // nullptr with the error in `error`.
    GVariant* call(const std::string& item, const std::string& path, const std::string& interface,
                   const std::string& method, GVariant* params, std::string* error = nullptr) const;
    // The width of the item's first icon picture; 0 without one, -1 when
    // the item does not answer.
    int icon_width(const std::string& item) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vyre::test
