// The extension host: every installed extension loaded once, for the whole
// run, with its content scripts in every app window, its background page
// in a hidden view, its pages, and the state the extension API answers from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/extensions/action_state.h"
#include "app/extensions/context_menu_items.h"
#include "app/extensions/extension_deferral.h"
#include "app/extensions/extension_locales.h"
#include "app/extensions/extension_manifest.h"
#include "app/extensions/extension_ports.h"
#include "app/extensions/extension_storage.h"
#include "app/extensions/extension_tabs.h"
#include "app/extensions/net_request_state.h"
#include "app/extensions/tab_events.h"
#include "shell/app.h"
#include "shell/view_loads.h"

namespace vyre::extensions {

// Hears that what some extension's action shows may have changed: the
// menu, which shows it, puts one in the application's state.
struct ActionWatcher {
    std::function<void()> changed;
};

class ExtensionHost {
public:
    struct Extension {
        std::string id, host;  // host: of its addresses
        std::filesystem::path folder;
        ExtensionManifest manifest;
        Locales locales;
        std::string base_url;      // "webkit-extension://<host>/"
        std::string page_prelude;  // the API for its own pages
        std::string content_prelude;  // its content scripts' channel and API
        std::unique_ptr<shell::ExtensionView> background;
        bool background_ready = false;  // its page has loaded (or has none)
        std::vector<std::function<void()>> waiting;  // for the background
    };

    // Starts the host for the first window built while `directory` holds an
    // extension folder; none while it holds none (the next window looks
    // again). The first start decides for the whole run whether anything is
    // kept (not for an incognito window). Main thread.
    static ExtensionHost* ensure(shell::App& app, const std::filesystem::path& directory, bool incognito);
    // The host, once started.
    static ExtensionHost* of(shell::App& app);

    ExtensionHost(shell::App& app, std::filesystem::path directory, bool incognito);
    ~ExtensionHost();
    ExtensionHost(const ExtensionHost&) = delete;
    ExtensionHost& operator=(const ExtensionHost&) = delete;

    // What every app window's web view carries: the content scripts and
    // styles of every loaded extension, each in its own world.
    const std::vector<shell::UserScript>& window_scripts() const { return window_scripts_; }
    const std::vector<shell::UserStyle>& window_styles() const { return window_styles_; }
    // Whether the window would load `url` for an extension, while it shows
    // `shown`: the window's own rule for where its pages may go.
    using MayLoad = std::function<bool(const std::string& url, const std::string& shown)>;
    // Makes the window's web view a tab (also a popup's), and tells the
    // extensions' pages of it and of its loads from now on.
    void add_tab(shell::Window& window, MayLoad may_load);
    // At once when every extension has loaded, else when they have (at most
    // about 3 seconds).
    void run_when_loaded(std::function<void()> fn) { deferral_->run_when_loaded(std::move(fn)); }
    bool loading() const { return deferral_->loading(); }

    const std::vector<ExtensionRecord>& records() const { return records_; }
    const std::filesystem::path& directory() const { return directory_; }
    bool incognito() const { return incognito_; }
    shell::App& app() { return app_; }
    // A loaded extension, by its id or by the host of its addresses.
    const Extension* find(const std::string& id) const;
    const Extension* find_by_host(const std::string& host) const;

    // The address of `path` (relative to the extension's root) on its
    // scheme; none when the path leaves the extension's origin.
    std::optional<std::string> page_url(const Extension& extension, const std::string& path) const;
    // A view of the extension's origin with its API, hidden (a background
    // or a bridge page), or in a window of its own: its views hear what the
    // extension's pages hear.
    std::unique_ptr<shell::ExtensionView> make_hidden_view(const Extension& extension);
    std::unique_ptr<shell::PageWindow> make_page_window(const Extension& extension, const std::string& title);

    // For the API: the views of the extension's pages, the app windows'
    // tabs, where items are kept.
    std::vector<std::uint64_t> page_views(const std::string& id) const;
    // Runs `fn` once the extension's background page has loaded, at once
    // when it has or when there is none, so that its listeners hear it.
    void when_background_ready(const std::string& id, std::function<void()> fn);
    ExtensionTabs& tabs() { return tabs_; }
    ViewLookup view_facts() const;
    // The window a live tab's view is in, or null.
    shell::Window* tab_window(ViewId view) const;
    // Whether the tab's window would load `url` for an extension.
    bool may_load(ViewId view, const std::string& url) const;
    ExtensionStorage& storage() { return storage_; }
    PortRegistry& ports() { return ports_; }
    // The host's timer on the main loop.
    Timer& timer() { return *timer_; }
    NetRequestState& net_rules() { return net_rules_; }
    ContextMenuItems& menus() { return menus_; }
    // True the first time the extension reports `name` (a missing API).
    bool first_report(const std::string& id, const std::string& name);
    // The action of a loaded extension that has one.
    ActionState* action(const std::string& id);
    // Tells the ActionWatcher, when there is one.
    void action_changed();

private:
    void load(const std::filesystem::path& folder);
    void start_background(Extension& extension);
    // What runtime.onInstalled tells the background ("install", "update"),
    // none when this version ran before; notes this one.
    std::optional<std::string> install_reason(const Extension& extension);
    void note_view(std::uint64_t view, const std::string& id) { page_views_[view] = id; }
    void tab_load(ViewId view, const shell::LoadNews& news);
    void tell_pages(const std::vector<nlohmann::json>& events);

    shell::App& app_;
    std::filesystem::path directory_;
    bool incognito_;
    std::string ui_language_;
    std::vector<ExtensionRecord> records_;
    std::map<std::string, std::unique_ptr<Extension>> extensions_;  // by id
    std::vector<shell::UserScript> window_scripts_;
    std::vector<shell::UserStyle> window_styles_;
    std::map<std::uint64_t, std::string> page_views_;  // view -> extension id
    std::map<std::uint64_t, std::string> tab_windows_;  // view -> window label
    struct Watched {
        MayLoad may_load;
        TabState heard;  // what the pages last heard of it
        bool failed = false;  // a load failed, and the engine has yet to end it
    };
    std::map<ViewId, Watched> watched_;
    std::set<std::pair<std::string, std::string>> reported_;  // (id, name)
    std::map<std::string, ActionState> actions_;               // by id
    ExtensionTabs tabs_;
    ExtensionStorage storage_;
    PortRegistry ports_;
    NetRequestState net_rules_;
    ContextMenuItems menus_;
    std::unique_ptr<Timer> timer_;
    std::unique_ptr<ExtensionDeferral> deferral_;
};

}  // namespace vyre::extensions
