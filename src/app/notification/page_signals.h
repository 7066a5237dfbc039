// What pages tell the desktop: notifications, the launcher badge and the
// colour scheme. The commands' bodies and the hooks that feed the badge.
#pragma once

#include <functional>

#include <string>
#include <string_view>

#include "app/notification/badge_state.h"
#include "app/notification/notification_rules.h"
#include "shell/app.h"

namespace vyre::notify {

// Managed state, made in the setup step.
struct PageSignals {
    RecentNotifications recent;
    BadgeState badge;
};

// Connects to the notification server, and to each that takes its place;
// clicks are routed while the server reports them.
void start_notifications(shell::App& app);

void send_notification(shell::Window& window, const NotificationParams& params,
                       std::function<void(Result<nlohmann::json>)> done);
Result<void> close_notification(shell::Window& window, const std::string& id);

// Shows what a badge transition asks for.
void apply_badge(shell::App& app, const BadgeChange& change);
// The main window's title changed (`reset`: it has the focus), or it gained
// the focus (the last title, reset).
void sync_badge_from_title(shell::App& app, std::string_view title, bool reset);
void sync_badge_on_focus(shell::App& app);

// The page's colour scheme, unless the configuration forces dark.
void update_theme_mode(shell::App& app, std::string_view mode);

}  // namespace vyre::notify
