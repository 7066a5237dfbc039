// The shell's application: a GTK application with windows known by label,
// plug-ins, managed state, a setup step and run events.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "shell/capability.h"
#include "shell/context.h"
#include "shell/context_menu.h"
#include "shell/downloads.h"
#include "shell/extension_scheme.h"
#include "shell/extension_view.h"
#include "shell/ipc.h"
#include "shell/menu_bar.h"
#include "shell/window.h"

namespace vyre::shell {

class App;
struct EngineDownloads;
// The engine's side of the application: only the shell's sources see inside.
struct AppEngine;

struct WindowEvent {
    enum class Kind { CloseRequested, Focused, Unfocused, Destroyed };
    Kind kind;
    bool prevent_close = false;  // set by a handler of CloseRequested
};

enum class PageLoad { Started, Finished };

enum class RunEvent { Exit, Reopen };

class Plugin {
public:
    virtual ~Plugin() = default;
    virtual void window_created(Window&) {}
    virtual void window_event(Window&, const WindowEvent&) {}
    virtual void exiting(App&) {}
};

using SetupFn = std::function<Result<void>(App&)>;
using PageLoadFn = std::function<void(Window&, PageLoad, const std::string& url)>;
using WindowEventFn = std::function<void(Window&, WindowEvent&)>;
using RunEventFn = std::function<void(App&, RunEvent)>;
using WebProcessFn = std::function<void(Window&)>;

class AppBuilder {
public:
    AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
    AppBuilder& on_web_process_terminated(WebProcessFn fn);
    AppBuilder& on_page_load(PageLoadFn fn);
    AppBuilder& on_window_event(WindowEventFn fn);
    AppBuilder& setup(SetupFn fn);
    AppBuilder& invoke_handler(InvokeHandler fn);

    Result<std::unique_ptr<App>> build(Context context);

private:
    friend class App;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    WebProcessFn web_process_;
    PageLoadFn page_load_;
    WindowEventFn window_event_;
    SetupFn setup_;
    InvokeHandler invoke_;
};

class App {
public:
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs the event loop; returns the exit status.
    int run(RunEventFn on_run_event);
    // Ends the event loop with `status` once the exit handlers have run.
    void exit(int status);
    // Exits with status 0 and starts the program anew.
    void restart();
    // Clears every web view's browsing data; once all of it is done, calls
    // `done` with whether any was cleared. With no window, does nothing.
    void clear_website_data(std::function<void(bool any_cleared)> done);

    const Context& context() const { return context_; }
    // The application's data folder: the user's data directory and the product name.
    std::filesystem::path data_dir() const;

    // Capabilities decide which pages may call which commands.
    Result<void> add_capability(Capability capability) { return access_.add(std::move(capability)); }
    const AccessControl& access() const { return access_; }
    // Runs a command that the access control has let through.
    void invoke(Window& window, const Invocation& invocation, const Reply& reply);

    // The menu bar every window shows from now on.
    void set_menu_bar(MenuBarSpec spec) { menu_ = std::move(spec); }
    // Sets the mark of the check items `id` in the menu bar of `window`, or
    // of every window when null, without reporting it as a choice.
    void set_menu_check(const std::string& id, const Window* window, bool checked);
    // Changes the items `id` (not check items) in every window's menu bar,
    // and in the windows built later.
    void set_menu_item(const std::string& id, const std::string& label, bool enabled, bool visible);

    // Receives the downloads the engine makes itself.
    void set_download_hook(DownloadHook hook) { download_hook_ = std::move(hook); }

    // The page configuration of a page that another opened, until native
    // code has named its window (a popup's first, blank document).
    void set_popup_page_config(std::string json) { popup_page_config_ = std::move(json); }
    // A script whose value a frame's page scripts ask the web process for at
    // their first use, so that no frame compiles it before then.
    void set_frame_rules(std::string script) { frame_rules_ = std::move(script); }

    // Extensions: where their scheme's files come from, the script worlds
    // their content scripts run in (known before the first web view is
    // made, as each view hears them from its start), and who hears what
    // their scripts send.
    void set_extension_folders(ExtensionFolders folders) { *extension_folders_ = std::move(folders); }
    void set_extension_worlds(std::vector<std::string> worlds) { extension_worlds_ = std::move(worlds); }
    void set_extension_messages(ExtensionMessageFn fn) { extension_messages_ = std::move(fn); }
    // A message of an extension's script; unheard, it gets no answer.
    void extension_message(std::uint64_t view, const ExtensionMessage& message, ExtensionReply reply) {
        if (extension_messages_) extension_messages_(view, message, std::move(reply));
    }
    // Who hears that a view's document is gone: another one committed, or
    // the view itself was destroyed.
    void set_extension_documents_gone(ExtensionDocumentGoneFn fn) { extension_documents_gone_ = std::move(fn); }
    void extension_document_gone(std::uint64_t view) {
        if (extension_documents_gone_) extension_documents_gone_(view);
    }

    // What app code adds to the windows' context menus.
    void set_context_menu(ContextMenuFn fn) { context_menu_ = std::move(fn); }
    const ContextMenuFn& context_menu() const { return context_menu_; }

    // Accessory policy: windows stay off the taskbar and the pager.
    void set_accessory(bool on) { accessory_ = on; }

    Result<Window*> create_window(WindowSettings settings);
    Window* window(std::string_view label) const;
    std::vector<Window*> windows() const;

    template <typename T>
    void manage(std::shared_ptr<T> state) {
        state_[std::type_index(typeid(T))] = std::move(state);
    }
    template <typename T>
    std::shared_ptr<T> state() const {
        auto it = state_.find(std::type_index(typeid(T)));
        return it == state_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    // The state of type T, made empty on first use.
    template <typename T>
    std::shared_ptr<T> ensure_state() {
        if (auto found = state<T>()) return found;
        auto made = std::make_shared<T>();
        manage(made);
        return made;
    }
    template <typename P>
    P* plugin() const {
        for (auto& p : builder_.plugins_)
            if (auto* found = dynamic_cast<P*>(p.get())) return found;
        return nullptr;
    }

private:
    friend class AppBuilder;
    friend struct AppEngine;
    friend class Window;
    App(AppBuilder builder, Context context);

    void activate();
    void window_event(Window& window, WindowEvent& event);
    void page_load(Window& window, PageLoad kind);
    void web_process_terminated(Window& window);
    // At exit: cancels the engine's downloads. `then` runs once they have
    // cleared up their files, or a second after the cancel at most.
    void stop_downloads();
    void when_downloads_stopped(std::function<void()> then);
    void forget(Window& window);
    // Whether a page-opened popup stays, decided once from its features.
    bool accept_popup(Window& popup);
    void read_requested_features(Window& popup);
    void finish_exit();
    void start_successor();

    AppBuilder builder_;
    Context context_;
    std::unique_ptr<AppEngine> engine_;
    std::filesystem::path page_extension_;
    std::string popup_page_config_;
    std::string frame_rules_;
    std::shared_ptr<ExtensionFolders> extension_folders_ = std::make_shared<ExtensionFolders>();
    std::vector<std::string> extension_worlds_;
    ExtensionMessageFn extension_messages_;
    ExtensionDocumentGoneFn extension_documents_gone_;
    ContextMenuFn context_menu_;
    std::vector<std::unique_ptr<Window>> windows_;
    AccessControl access_;
    DownloadHook download_hook_;
    std::shared_ptr<EngineDownloads> downloads_;
    std::optional<MenuBarSpec> menu_;
    bool menu_syncing_ = false;
    std::unordered_map<std::type_index, std::shared_ptr<void>> state_;
    RunEventFn run_event_;
    bool activated_ = false;
    bool accessory_ = false;
    bool exiting_ = false;
    bool restart_ = false;
    int exit_status_ = 0;
};

}  // namespace vyre::shell
