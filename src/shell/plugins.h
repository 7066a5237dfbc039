// The shell's plug-ins: window state, single instance, link opening and
// notification.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app.h"

namespace vyre::shell {

// What the window-state plug-in saves and restores.
namespace state_flags {
constexpr std::uint32_t kSize = 1;
constexpr std::uint32_t kPosition = 2;
constexpr std::uint32_t kMaximized = 4;
constexpr std::uint32_t kVisible = 8;
constexpr std::uint32_t kDecorations = 16;
constexpr std::uint32_t kFullscreen = 32;
constexpr std::uint32_t kAll = 63;
}  // namespace state_flags

struct WindowStateRecord {
    int x = 0, y = 0, width = 0, height = 0;
    bool maximized = false, visible = true, decorated = true, fullscreen = false;
    bool has_size = false, has_position = false;
};

using WindowStates = std::map<std::string, WindowStateRecord>;

// The state file's text; a corrupt text or record is left out, never fatal.
WindowStates parse_window_states(std::string_view text);
std::string serialize_window_states(const WindowStates& states);
// Copies the fields that `flags` name from `now` into `saved`.
void merge_window_state(WindowStateRecord& saved, const WindowStateRecord& now, std::uint32_t flags);

class WindowStatePlugin : public Plugin {
public:
    using Filter = std::function<bool(std::string_view label)>;
    WindowStatePlugin(std::uint32_t flags, Filter filter);

    // Saves every window that the filter admits, with `flags`.
    Result<void> save(App& app, std::uint32_t flags);

    void window_created(Window& window) override;
    void window_event(Window& window, const WindowEvent& event) override;
    void exiting(App& app) override;

private:
    void load(App& app);
    WindowStateRecord capture(Window& window) const;

    std::uint32_t flags_;
    Filter filter_;
    WindowStates states_;
    bool loaded_ = false;
};

// Present only when a second launch must reach the running application.
class SingleInstancePlugin : public Plugin {
public:
    explicit SingleInstancePlugin(std::function<void(App&)> callback) : callback_(std::move(callback)) {}
    void second_instance(App& app) {
        if (callback_) callback_(app);
    }

private:
    std::function<void(App&)> callback_;
};

// Opens addresses in the user's default programs, through GIO only.
class OpenerPlugin : public Plugin {
public:
    // http, https, mailto and tel addresses only.
    static bool may_open(std::string_view url);
    // What is handed to the system for `url`: a mail address loses the
    // parameters that would attach local files to the message.
    static std::string handed_on(std::string_view url);
    Result<void> open_url(std::string_view url);
    // Shows the file in the file manager (FileManager1), else opens its folder.
    void reveal_item(const std::filesystem::path& path, std::function<void(Result<void>)> done);
};

// The desktop's notification server (org.freedesktop.Notifications). Its
// calls run on a thread of their own, in the order they were asked for: a
// server that hangs holds up no window.
class NotificationPlugin : public Plugin {
public:
    NotificationPlugin();
    ~NotificationPlugin() override;
    // Connects once, without waiting for the server.
    void start(const std::string& app_name);
    // Whether the server tells which notification the user chose.
    bool reports_clicks() const { return actions_; }

    // What a notification may carry besides: the name it is shown under in
    // place of the program's, and what runs on the main thread when the
    // server closes it (true when the user dismissed it).
    struct Extras {
        std::string source;
        std::function<void(bool by_user)> on_closed;
    };
    // Shows the notification known as `key`, replacing one shown under it
    // before. Title and body are plain text. `on_click` runs on the main
    // thread when the user chooses it; `done`, there too, once the server
    // has taken it or failed to.
    void show(const std::string& key, const std::string& title, const std::string& body,
              std::function<void()> on_click, std::function<void(Result<void>)> done, Extras extras = {});
    // Withdraws the notification `key`; nothing when there is none.
    void withdraw(const std::string& key);

    void exiting(App&) override;

private:
    // Follows the server's name: what a new owner can do is read anew,
    // without waiting for it.
    void watch_server();
    void stop_watching();
    struct Worker;
    std::unique_ptr<Worker> worker_;
    // The bus's side: the watch on the server's name, the reads under way.
    struct Bus;
    std::unique_ptr<Bus> bus_;
    // What the main thread knows of the server: it answered, and what it can.
    bool started_ = false, start_pending_ = false, actions_ = false;
    // Cleared at exit: answers from the worker that come later find it empty.
    std::shared_ptr<NotificationPlugin*> self_;
    std::string app_name_;
    std::string owner_;  // the server whose capabilities are read or asked for
};

}  // namespace vyre::shell
