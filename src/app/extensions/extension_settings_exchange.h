// The settings exchange with each extension's hidden settings page: apply
// the shipped settings once, keep a copy of the current ones, restart the
// extension's pages after an apply. The views and timers come from the host.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/extensions/extension_settings.h"

namespace vyre::extensions {

// One extension's hidden settings page.
class SettingsBridge {
public:
    virtual ~SettingsBridge() = default;
    // `reference` is relative to the extension's base address.
    virtual void load(const std::string& reference) = 0;
    // `done` gets the script's result, empty text when it is no text.
    virtual void evaluate(const std::string& script, std::function<void(const std::string&)> done) = 0;
};

struct SettingsHooks {
    // The bridge of the loaded extension `id`; none when it has no view.
    std::function<std::unique_ptr<SettingsBridge>(const std::string& id)> make_bridge;
    // An extension page window is shown or minimised.
    std::function<bool()> page_window_open;
    // Every app window's page, once an apply has restarted the extension.
    std::function<void()> reload_app_pages;
    std::function<void(std::chrono::milliseconds, std::function<void()>)> run_after;
    // More quick polls (a reply acted upon, activity over) and the end of
    // the watcher.
    std::function<void()> quicken;
    std::function<void(bool active)> observe_activity;
    std::function<void()> stop_watcher;
};

inline constexpr std::chrono::milliseconds kAfterRestart{2000};

class SettingsExchanges : public std::enable_shared_from_this<SettingsExchanges> {
public:
    SettingsExchanges(SettingsFiles files, SettingsHooks hooks) : files_(std::move(files)), hooks_(std::move(hooks)) {}

    // Sets up an exchange for each loaded extension (`loaded`, in order) of
    // `directory` that ships a settings page. True when there is one.
    bool start(const std::filesystem::path& directory, const std::vector<std::string>& loaded, bool incognito);

    // One poll of every exchange (main thread).
    void poll_cycle();

    bool empty() const { return exchanges_.empty(); }
    std::optional<ExchangeState> state(const std::string& id) const;

private:
    struct Entry {
        SettingsExchange exchange;
        std::unique_ptr<SettingsBridge> bridge;
    };
    void on_reply(const std::string& id, const std::string& reply);
    void after_restart(const std::string& id);
    void remove(const std::string& id);

    SettingsFiles files_;
    SettingsHooks hooks_;
    std::map<std::string, Entry> exchanges_;
    // Removed bridges live until the next cycle: one may be answering.
    std::vector<std::unique_ptr<SettingsBridge>> retired_;
};

}  // namespace vyre::extensions
