/*
 * Turns the compiled-in texts into a running application and returns its exit status. Both
 * configurations are parsed and checked first, so a broken one ends the program before any window
 * or plugin exists. The builder then gets its plugins and hooks, and setup does the remaining work
 * once the event loop is ready. The hooks hold copies of one Handlers value whose Startup is
 * shared by pointer, so what one hook records there the others see.
 */
#include "lib/run.h"

#include <csignal>
#include <cstdio>
#include <string>

#include "app/invoke/dispatch.h"
#include "app/notification/page_signals.h"
#include "app/window/local_site.h"
#include "base/log.h"
#include "lib/activation_shortcut.h"
#include "lib/app_menu.h"
#include "lib/app_tray.h"
#include "lib/capabilities.h"
#include "lib/context_thread.h"
#include "lib/embedded.h"
#include "lib/flags.h"
#include "lib/handlers.h"
#include "lib/login_item.h"
#include "lib/setup.h"
#include "lib/window_builder.h"
#include "shell/plugins.h"

namespace vyre {
namespace {

constexpr int kFatalStatus = 101;

// Returns the status instead of exiting, so run_app can report a failure and leave in one
// statement.
int fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kFatalStatus;
}

}  // namespace

int run_app() {
    // Past a file size limit a write then fails with EFBIG, as on a full
    // disk, and the download or state file fails alone; the signal's default
    // would end every thread and leave the download's hidden file behind.
    std::signal(SIGXFSZ, SIG_IGN);
    auto config = config::parse_vyre_config(embedded::app_config());
    if (!config) return fatal("Failed to parse vyre config: " + config.error());
    // The build, not the configuration text, chooses the folder.
    if (!embedded::local_site_dir().empty()) config->local_site_dir = std::string(embedded::local_site_dir());
    // A compiled-in identity can only switch this on; when it is empty, the value from the
    // configuration text stands.
    if (!embedded::shell_identity().empty()) config->apply_shell_identity = true;
    // Everything after this reads the first window configuration.
    if (config->windows.empty()) return fatal(window::kNoWindowsError);

    auto shell_config = shell::parse_shell_config(embedded::shell_config());
    if (!shell_config) return fatal("Failed to parse the shell configuration: " + shell_config.error());

    // Only a program that uses its own shell identity touches the login item, as the entry is made
    // from that identifier and product name.
    if (config->apply_shell_identity)
        update_login_item(config->launch_at_login, shell_config->identifier, shell_config->product_name);

    auto context = build_context_on_thread(*shell_config);
    if (!context) return fatal(context.error());
    if (config->local_site_dir)
        context->assets = std::make_shared<window::LocalSite>(window::LocalSite::at(*config->local_site_dir));

    // Must follow the check for an empty window list, because front() below needs at least one
    // window. The reference stays valid since config lives until run_app returns.
    Handlers handlers{startup_flags(*config), std::make_shared<Startup>()};
    const config::WindowConfig& first = config->windows.front();

    shell::AppBuilder builder;
    builder.on_web_process_terminated([handlers](shell::Window& w) { handlers.web_process_terminated(w); });
    // The filter keeps just the one flag it needs, by value, and is asked about each window by its
    // label.
    builder.plugin(std::make_unique<shell::WindowStatePlugin>(
        window_state_flags(first),
        [new_windows = handlers.flags.new_window_enabled](std::string_view label) {
            return window_state_filter(label, new_windows);
        }));
    builder.plugin(std::make_unique<shell::NotificationPlugin>());
    builder.plugin(std::make_unique<shell::OpenerPlugin>());
    if (!config->multi_instance)
        builder.plugin(std::make_unique<shell::SingleInstancePlugin>(
            [handlers](shell::App& app) { handlers.second_instance(app); }));
    builder.on_page_load([handlers](shell::Window& w, shell::PageLoad kind, const std::string& url) {
        handlers.page_load(w, kind, url);
    });
    builder.invoke_handler(invoke::dispatch_command);
    // setup skips a step left empty, so every step the program needs has to be assigned before the
    // struct is moved into the inputs.
    SetupSteps steps;
    steps.grant_configured_origins = grant_configured_origins;
    steps.install_app_menu = [](shell::App& app, const StartupFlags& flags, const std::vector<ExtensionEntry>& extensions) {
        return install_app_menu(app, flags, extensions);
    };
    steps.install_notification_delegate = notify::start_notifications;
    steps.bind_activation_shortcut = [handlers](shell::App& app, const std::string& shortcut, const StartupFlags&) {
        bind_activation_shortcut(app, shortcut, handlers);
    };
    steps.build_tray = [startup = handlers.startup](shell::App& app, const StartupFlags& flags) {
        return build_tray(app, flags, startup);
    };
    steps.remove_tray = remove_tray;
    SetupInputs inputs{*shell_config, *config, handlers, std::move(steps)};
    // The lambda owns a copy of the configurations, handlers and steps, so setup does not depend
    // on the locals here.
    builder.setup([inputs](shell::App& app) { return setup(app, inputs); });
    builder.on_window_event([handlers](shell::Window& w, shell::WindowEvent& e) { handlers.window_event(w, e); });

    // The context is moved away here, so any change to it, such as the assets above, has to come
    // earlier.
    auto app = builder.build(std::move(*context));
    if (!app) {
        log("Failed to build the application: " + app.error());
        return 1;
    }
    return (*app)->run([handlers](shell::App& a, shell::RunEvent e) { handlers.run_event(a, e); });
}

}  // namespace vyre
