#include "app/extensions/extension_settings_host.h"

#include <thread>

#include "app/extensions/extension_host.h"
#include "app/extensions/extension_page_windows.h"
#include "app/extensions/extension_settings_exchange.h"
#include "app/extensions/extension_settings_pace.h"
#include "app/recovery/crash_reload.h"
#include "app/window/window_labels.h"
#include "shell/main_thread.h"

namespace vyre::extensions {
namespace {

// A settings page in a hidden view of its extension's origin.
class HiddenBridge : public SettingsBridge {
public:
    HiddenBridge(std::unique_ptr<shell::ExtensionView> view, std::string base_url)
        : view_(std::move(view)), base_url_(std::move(base_url)) {}
    void load(const std::string& reference) override { view_->load(base_url_ + reference); }
    void evaluate(const std::string& script, std::function<void(const std::string&)> done) override {
        shell::call_in_view(view_->id(), "", settings_script_body(script), "",
                            [done = std::move(done)](std::optional<std::string> result) { done(result.value_or("")); });
    }

private:
    std::unique_ptr<shell::ExtensionView> view_;
    std::string base_url_;
};

struct RunningExchanges {
    std::shared_ptr<SettingsExchanges> exchanges;
};

void reload_app_pages(shell::App& app) {
    for (shell::Window* w : app.windows())
        if (window::is_app_window_label(w->label())) recovery::reload_page_after_load(*w);
}

}  // namespace

void start_extension_settings(shell::App& app) {
    ExtensionHost* host = ExtensionHost::of(app);
    if (!host || app.state<RunningExchanges>()) return;
    auto folder = app.state<ExtensionSettingsFolder>();
    SettingsFiles files(folder ? std::optional(folder->path) : std::nullopt);

    SettingsHooks hooks;
    hooks.make_bridge = [&app](const std::string& id) -> std::unique_ptr<SettingsBridge> {
        ExtensionHost* h = ExtensionHost::of(app);
        const ExtensionHost::Extension* x = h ? h->find(id) : nullptr;
        if (!x) return nullptr;
        return std::make_unique<HiddenBridge>(h->make_hidden_view(*x), x->base_url);
    };
    hooks.page_window_open = [&app] { return any_page_window_open(app); };
    hooks.reload_app_pages = [&app] { reload_app_pages(app); };
    hooks.run_after = [](std::chrono::milliseconds delay, std::function<void()> fn) { shell::run_after(delay, std::move(fn)); };
    hooks.quicken = [] { SettingsSync::instance().quicken(); };
    hooks.observe_activity = [](bool active) { SettingsSync::instance().observe_activity(active); };
    hooks.stop_watcher = [] { SettingsSync::instance().stop(); };

    auto exchanges = std::make_shared<SettingsExchanges>(std::move(files), std::move(hooks));
    app.manage(std::make_shared<RunningExchanges>(RunningExchanges{exchanges}));
    std::vector<std::string> loaded;
    for (const auto& folder_path : list_extension_directories(host->directory())) {
        std::string id = folder_path.filename().string();
        if (host->find(id)) loaded.push_back(id);
    }
    if (!exchanges->start(host->directory(), loaded, host->incognito())) return;

    std::weak_ptr<SettingsExchanges> weak = exchanges;
    std::thread([weak] {
        while (SettingsSync::instance().wait_for_next_poll())
            shell::run_on_main([weak] {
                if (auto x = weak.lock()) x->poll_cycle();
            });
    }).detach();
}

}  // namespace vyre::extensions
