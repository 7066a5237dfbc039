/*
 * Brings the application up in a fixed order: permissions, shared state, menu, main window, tray,
 * shortcut and finally the decision whether the window starts hidden. State is handed to the app
 * before the main window is built, because window code looks it up there. A failing origin grant,
 * menu, window or tray ends setup with its error, while the other steps cannot fail.
 */
#include "lib/setup.h"

#include "app/extensions/extension_host.h"
#include "app/extensions/extension_manifest.h"
#include "app/extensions/extension_settings.h"
#include "app/extensions/extension_settings_host.h"
#include "app/notification/page_signals.h"
#include "app/window/page_address.h"
#include "app/window/window_labels.h"
#include "base/log.h"
#include "lib/extensions_setup.h"
#include "lib/window_builder.h"
#include "util/window_downloads.h"

namespace vyre {

Result<void> setup(shell::App& app, const SetupInputs& in) {
    const StartupFlags& flags = in.handlers.flags;
    const SetupSteps& steps = in.steps;
    // Start-up decides where the extensions live; no configuration text does.
    config::VyreConfig vyre_config = in.config;
    // Replaces whatever folder the configuration named. This copy, not in.config, goes into the
    // shared state, so windows opened later use the same extensions folder as the main one.
    vyre_config.extensions_dir = extensions_directory(app.data_dir()).string();

    if (steps.grant_configured_origins)
        if (auto granted = steps.grant_configured_origins(app, in.config); !granted) return granted;

    if (config::runs_as_accessory(in.config)) app.set_accessory(true);

    app.manage(std::make_shared<download::LastDownloadPath>());
    auto state = std::make_shared<MultiWindowState>();
    state->shell_config = in.shell_config;
    state->config = vyre_config;
    state->app_name = program_name(in.shell_config.product_name);
    // Has to be managed before any window exists: a page's request for a new window finds its
    // configuration and label counter here and is refused without it.
    app.manage(state);
    app.manage(std::make_shared<download::WindowDownloadSetup>(download::WindowDownloadSetup{
        in.config.download_dir, in.config.proxy_url, window::kMainWindowLabel,
        [](shell::App& a, const std::string& label) { return window::page_url(a, label); }}));
    app.manage(std::make_shared<notify::PageSignals>());
    // Every window's web view saves what the engine downloads the same way.
    app.set_download_hook(download::engine_download_hook(app));
    download::sweep_stale_partials(app);

    if (steps.install_notification_delegate) steps.install_notification_delegate(app);

    // Read before the menu is built, since the Extensions submenu is made from this list.
    std::vector<extensions::ExtensionRecord> installed = extensions::discover_extensions(*vyre_config.extensions_dir, extensions::user_ui_language());
    if (steps.install_app_menu)
        if (auto menu = steps.install_app_menu(app, flags, extension_menu_entries(installed)); !menu) return menu;
    app.manage(std::make_shared<extensions::ExtensionSettingsFolder>(
        extensions::ExtensionSettingsFolder{app.data_dir() / extensions::kSettingsFolder}));

    // The window is built invisible; the code at the end decides when it appears.
    auto main = window::build_configured_window(app, vyre_config, *state, window::kMainWindowLabel);
    if (!main) return fail(main.error());
    // The main window started the extension host when extensions are installed.
    if (auto* host = extensions::ExtensionHost::of(app))
        host->run_when_loaded([&app] { extensions::start_extension_settings(app); });

    // Stays false when the tray is disabled, when no step builds it, or when the step succeeds but
    // reports that no panel shows it.
    bool tray_built = false;
    if (flags.tray_enabled) {
        if (steps.build_tray) {
            auto tray = steps.build_tray(app, flags);
            if (!tray) return fail(tray.error());
            tray_built = *tray;
        }
    } else if (steps.remove_tray) {
        steps.remove_tray(app);
    }

    const std::string& shortcut = in.config.windows.front().activation_shortcut;
    if (!shortcut.empty() && steps.bind_activation_shortcut) steps.bind_activation_shortcut(app, shortcut, flags);

    // Hidden with nothing to show it from, the program could not be reached.
    if (flags.start_hidden && !tray_built)
        log("The window is shown at start: there is no tray to show it from");
    // Both conditions must hold. With start_hidden set and build_tray returning false, this is
    // false and the first show is scheduled, so the window still appears.
    in.handlers.startup->starts_hidden = flags.start_hidden && tray_built;
    if (!in.handlers.startup->starts_hidden) in.handlers.schedule_deferred_first_show(app);
    return {};
}

}  // namespace vyre
