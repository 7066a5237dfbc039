#include "app/notification/page_signals.h"

#include "app/notification/theme_mode.h"
#include "app/window/app_state.h"
#include "base/log.h"
#include "shell/launcher_badge.h"
#include "shell/plugins.h"
#include "shell/theme.h"

namespace vyre::notify {

using nlohmann::json;

namespace {

json outcome(bool native_click, bool suppressed) { return {{"nativeClick", native_click}, {"suppressed", suppressed}}; }

// The user chose a notification: its window comes forward and its page hears of it.
void route_click(shell::App& app, const std::string& identifier) {
    auto parts = split_native_identifier(identifier);
    if (!parts) return;
    shell::Window* window = app.window(parts->first);
    if (!window) return;
    window->unminimize();
    window->show();
    window->focus();
    window->evaluate_script(notification_click_script(parts->second));
}

}  // namespace

void start_notifications(shell::App& app) {
    if (auto* plugin = app.plugin<shell::NotificationPlugin>()) plugin->start(app.context().config.product_name);
}

void send_notification(shell::Window& window, const NotificationParams& params,
                       std::function<void(Result<json>)> done) {
    if (auto valid = validate_notification_id(params.id); !valid) return done(fail(valid.error()));
    shell::App& app = window.app();
    auto state = app.state<PageSignals>();
    auto* plugin = app.plugin<shell::NotificationPlugin>();
    // As the server now in place can: one may come, or give way to another.
    bool ready = state && plugin && plugin->reports_clicks();
    if (ready && state->recent.suppress_or_record(params.title, params.body, window.label()))
        return done(outcome(false, true));
    std::string identifier = native_identifier(window.label(), params.id);
    if (ready) {
        // Delivery is the server's business from here; the page knows a click will come.
        plugin->show(
            identifier, params.title, params.body, [&app, identifier] { route_click(app, identifier); },
            [](Result<void> shown) {
                if (!shown) log("Could not show the notification: " + shown.error());
            });
        return done(outcome(true, false));
    }
    // Page icons are addresses the server cannot load, or paths the page
    // should not choose: no icon either way.
    if (!plugin) return done(fail("Failed to show notification: no notification server"));
    plugin->show(identifier, params.title, params.body, nullptr, [done = std::move(done)](Result<void> shown) {
        if (!shown) {
            log("Could not show the notification: " + shown.error());
            return done(fail("Failed to show notification: " + shown.error()));
        }
        done(outcome(false, false));
    });
}

Result<void> close_notification(shell::Window& window, const std::string& id) {
    if (auto valid = validate_notification_id(id); !valid) return valid;
    if (auto* plugin = window.app().plugin<shell::NotificationPlugin>())
        plugin->withdraw(native_identifier(window.label(), id));
    return {};
}

void apply_badge(shell::App& app, const BadgeChange& change) {
    shell::publish_launcher_badge(app.context().config.identifier, change.label);
}

void sync_badge_from_title(shell::App& app, std::string_view title, bool reset) {
    auto state = app.state<PageSignals>();
    if (!state) return;
    if (auto change = state->badge.sync_from_title(title, reset)) apply_badge(app, *change);
}

void sync_badge_on_focus(shell::App& app) {
    auto state = app.state<PageSignals>();
    if (state) sync_badge_from_title(app, state->badge.last_title(), true);
}

void update_theme_mode(shell::App& app, std::string_view mode) {
    const config::WindowConfig* first = first_window_config(app);
    if (first && first->dark_mode) return;
    auto parsed = parse_theme_mode(mode);
    if (!parsed) return;
    // GTK 3 holds one scheme for all windows: every window follows at once.
    shell::set_color_scheme(*parsed == ThemeMode::System ? std::nullopt
                                                         : std::optional<bool>(*parsed == ThemeMode::Dark));
}

}  // namespace vyre::notify
