#include "app/extensions/extension_settings_exchange.h"

namespace vyre::extensions {
namespace fs = std::filesystem;

bool SettingsExchanges::start(const fs::path& directory, const std::vector<std::string>& loaded, bool incognito) {
    for (const std::string& id : loaded) {
        fs::path folder = directory / id;
        std::error_code ec;
        if (!fs::is_regular_file(folder / kSettingsPage, ec)) continue;
        auto state = choose_start_state(id, read_shipped_settings_id(folder), incognito, files_);
        if (!state) continue;
        auto bridge = hooks_.make_bridge ? hooks_.make_bridge(id) : nullptr;
        if (!bridge) continue;
        bridge->load(settings_page_reference(*state == ExchangeState::applying));
        exchanges_[id] = Entry{SettingsExchange{id, "", incognito, *state}, std::move(bridge)};
    }
    return !exchanges_.empty();
}

std::optional<ExchangeState> SettingsExchanges::state(const std::string& id) const {
    auto found = exchanges_.find(id);
    if (found == exchanges_.end()) return std::nullopt;
    return found->second.exchange.state;
}

void SettingsExchanges::poll_cycle() {
    retired_.clear();
    bool active = hooks_.page_window_open && hooks_.page_window_open();
    std::vector<std::string> ids;
    for (const auto& [id, entry] : exchanges_) {
        ids.push_back(id);
        active = active || entry.exchange.state != ExchangeState::watching;
    }
    if (hooks_.observe_activity) hooks_.observe_activity(active);
    std::weak_ptr<SettingsExchanges> weak = weak_from_this();
    for (const std::string& id : ids) {
        auto found = exchanges_.find(id);
        if (found == exchanges_.end()) continue;
        found->second.bridge->evaluate(kPollScript, [weak, id](const std::string& reply) {
            if (auto self = weak.lock()) self->on_reply(id, reply);
        });
    }
}

void SettingsExchanges::on_reply(const std::string& id, const std::string& reply) {
    auto found = exchanges_.find(id);
    ReplyAction action = classify_settings_reply(found == exchanges_.end() ? nullptr : &found->second.exchange, reply, files_);
    if (action == ReplyAction::nothing || action == ReplyAction::no_exchange) return;
    if (hooks_.quicken) hooks_.quicken();
    Entry& entry = found->second;
    std::weak_ptr<SettingsExchanges> weak = weak_from_this();
    switch (action) {
        case ReplyAction::take_snapshot:
            entry.bridge->evaluate(kSnapshotScript, [weak, id](const std::string& snapshot) {
                auto self = weak.lock();
                if (!self) return;
                if (auto f = self->exchanges_.find(id); f != self->exchanges_.end())
                    keep_settings_snapshot(f->second.exchange, snapshot, self->files_);
            });
            break;
        case ReplyAction::reload_plainly: entry.bridge->load(settings_page_reference(false)); break;
        case ReplyAction::remove: remove(id); break;
        case ReplyAction::restart:
            entry.bridge->evaluate(kRestartScript, [](const std::string&) {});
            if (hooks_.run_after)
                hooks_.run_after(kAfterRestart, [weak, id] {
                    if (auto self = weak.lock()) self->after_restart(id);
                });
            break;
        default: break;
    }
}

void SettingsExchanges::after_restart(const std::string& id) {
    if (auto found = exchanges_.find(id); found != exchanges_.end()) {
        if (found->second.exchange.incognito) {
            remove(id);
        } else {
            found->second.exchange.state = ExchangeState::watching;
            found->second.bridge->load(settings_page_reference(false));
        }
    }
    if (hooks_.reload_app_pages) hooks_.reload_app_pages();
}

void SettingsExchanges::remove(const std::string& id) {
    auto found = exchanges_.find(id);
    if (found == exchanges_.end()) return;
    retired_.push_back(std::move(found->second.bridge));
    exchanges_.erase(found);
    if (exchanges_.empty() && hooks_.stop_watcher) hooks_.stop_watcher();
}

}  // namespace vyre::extensions
