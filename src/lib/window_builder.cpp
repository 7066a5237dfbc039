/*
 * Builds the program's windows, both the configured one and the popups that pages ask for. Either
 * way a WindowRequest is filled in and passed to build_webview_window, which works out the
 * settings, attaches the hooks, creates the window and installs what needs a live one. The hooks
 * outlive that call, so they hold copies of the configuration values they use. A page opening a
 * window comes back in through the new-window hook, which takes the shared state from the app.
 */
#include "lib/window_builder.h"

#include "app/extensions/extension_host.h"
#include "app/navigation/navigation.h"
#include "app/navigation/outside_navigation.h"
#include "app/notification/page_signals.h"
#include "app/passkey/passkey_handler.h"
#include "app/passkey/passkey_store.h"
#include "app/window/http_auth.h"
#include "app/window/internal_address.h"
#include "app/window/local_site.h"
#include "app/window/popups.h"
#include "app/window/script_dialogs.h"
#include "app/window/script_plan.h"
#include "app/window/state_files.h"
#include "app/window/title_bar.h"
#include "app/window/visibility.h"
#include "app/window/window_labels.h"
#include "app/window/window_settings.h"
#include "base/log.h"
#include "base/text.h"
#include "shell/app_pages.h"
#include "shell/files.h"
#include "shell/monitors.h"

namespace vyre::window {
namespace fs = std::filesystem;

namespace {

// Where the configured site's own pages come from: their dialogs need not
// say whose they are.
std::vector<Url> site_addresses(const config::WindowConfig& w) {
    // A local page is compared by the address the shell serves it under, not by its configured
    // path. An address that does not parse leaves the list empty.
    std::vector<Url> site;
    std::string address = w.url_type == "local" ? shell::app_page_address(local_page_path(w.url)) : w.url;
    if (auto url = Url::parse(address)) site.push_back(*url);
    return site;
}

// Only an address of the site's own (on its scheme and port) is one to come
// back to, as only such are saved; anything else in the file is damage.
std::optional<Url> read_last_url(const fs::path& data_dir, const config::WindowConfig& first) {
    // Three results are told apart: a read error is logged, a missing file is normal and silent,
    // and a text that is there must still parse and belong to the site.
    auto text = shell::read_text_file(data_dir / kLastUrlFile, shell::kStateFileLimit);
    if (!text) {
        log("Could not read the last URL: " + text.error());
        return std::nullopt;
    }
    if (!*text) return std::nullopt;
    auto url = parse_last_url(**text);
    if (!url || !is_own_site_address(*url, first.url, first.internal_url_regex)) return std::nullopt;
    return url;
}

// Every failure, whether unreadable, missing or malformed, gives no colour, and the window is
// built without a saved one.
std::optional<shell::Rgb> read_title_bar_color(const fs::path& data_dir) {
    auto text = shell::read_text_file(data_dir / kTitleBarColorFile, shell::kStateFileLimit);
    if (!text || !*text) return std::nullopt;
    return parse_title_bar_color(**text);
}

// A monitor with a logical work area of 1920 by 1040 at scale 2 gives 3840 by 2080, with the scale
// kept alongside so the rule can convert back.
std::optional<WorkArea> primary_work_area() {
    auto monitor = shell::primary_monitor();
    if (!monitor) return std::nullopt;
    // GDK reports logical pixels; the rule is written for physical ones.
    return WorkArea{monitor->work_area.width * monitor->scale, monitor->work_area.height * monitor->scale,
                    monitor->scale};
}

// The new-window hook every window gets.
shell::Window* handle_new_window_request(shell::App& app, const std::string& opener, const std::string& url) {
    auto state = app.state<MultiWindowState>();
    if (!state) return nullptr;
    // fetch_add returns the old value, so a counter at 0 gives this popup number 1. The number is
    // used up even if building fails, which keeps two requests from sharing a label.
    std::uint32_t n = state->window_counter.fetch_add(1) + 1;
    WindowRequest request;
    request.label = popup_label(n);
    // Even empty features mark the request as a popup: build_webview_window tests only whether
    // they are present.
    request.features = NewWindowFeatures{};
    request.opener = opener;
    request.requested_url = url;
    auto built = build_webview_window(app, state->config, *state, std::move(request));
    if (!built) {
        log("Failed to open requested window: " + built.error());
        return nullptr;
    }
    shell::Window* popup = *built;
    // Shows the host until the page sends a title of its own. An address without a host, such as
    // about:blank, leaves the title as it was built.
    if (auto parsed = Url::parse(url); parsed && !parsed->host().empty()) popup->set_title(parsed->host());
    return popup;
}

}  // namespace

// Turns the first window configuration into a request under the given label. The window is left
// invisible, so the caller has to arrange its showing.
Result<shell::Window*> build_configured_window(shell::App& app, const config::VyreConfig& config,
                                               const MultiWindowState& state, std::string_view label) {
    const config::WindowConfig* first = config.first_window();
    if (!first) return fail(kNoWindowsError);
    WindowRequest request;
    if (first->url_type == "web")
        request.start_url = first->url;
    else if (first->url_type == "local")
        request.start_url = shell::app_page_address(local_page_path(first->url));
    else
        return fail("url_type must be 'web' or 'local', got '" + first->url_type + "'");
    request.label = std::string(label);
    request.visible = false;
    return build_webview_window(app, config, state, std::move(request));
}

Result<shell::Window*> build_webview_window(shell::App& app, const config::VyreConfig& config,
                                            const MultiWindowState& state, WindowRequest request) {
    // Data folder.
    const std::string& product = state.shell_config.product_name;
    // The data folder is named after the identifier only when the shell identity applies;
    // otherwise after the product, with a fixed name when that is empty. Changing this rule would
    // make an installed program look for its data in another folder.
    std::string folder = config.apply_shell_identity ? state.shell_config.identifier
                                                     : (product.empty() ? std::string("vyre") : product);
    fs::path data_dir = shell::user_data_dir() / folder;
    if (auto made = shell::ensure_private_dir(data_dir); !made) return fail(made.error());

    const config::WindowConfig* first = config.first_window();
    if (!first) return fail(kNoWindowsError);
    const config::WindowConfig& w = *first;

    // The main window reopens where the user left it.
    if (request.label == kMainWindowLabel && config::should_restore_last_url(w)) {
        // Changes the request before the settings are made from it. Without a usable saved address
        // the configured start address stays.
        if (auto last = read_last_url(app.data_dir(), w)) request.start_url = last->text();
    }

    BuildEnv env;
    env.primary_work_area = primary_work_area();
    if (uses_saved_title_bar_color(w, request.label)) env.saved_title_bar_color = read_title_bar_color(app.data_dir());
    // The first window built while extensions are installed starts their host.
    extensions::ExtensionHost* host =
        config.extensions_dir ? extensions::ExtensionHost::ensure(app, *config.extensions_dir, w.incognito) : nullptr;
    env.extensions_active = host != nullptr;
    env.language = detect_ui_language();
    env.app_name = state.app_name;

    // Reads the finished request and environment, so both must be complete by now; the code below
    // only adjusts the result.
    shell::WindowSettings settings = window_settings(config, request, env);
    if (host) {
        // Appended, so the extensions' scripts come after the program's own in the list.
        settings.scripts.insert(settings.scripts.end(), host->window_scripts().begin(), host->window_scripts().end());
        settings.styles = host->window_styles();
    }
    // Its first page waits while the extensions are still loading.
    std::optional<std::string> deferred_url;
    // The wanted address is kept aside and a blank page takes its place until the host reports
    // that it has loaded. Popups opened by a page are left out, as their first document belongs to
    // the opener's request.
    if (host && host->loading() && !request.opener) {
        deferred_url = settings.start_url;
        settings.start_url = "about:blank";
    }
    // Its first request already goes through the sign-in and trust handling.
    const bool auth = wants_auth_handling(config, request.label);
    // The handlers need an existing window, so it opens blank and the real address is loaded
    // further down, once they are installed.
    if (auth) settings.start_url = "about:blank";
    // What this window's page may open runs its first, blank document
    // before the popup's window is named.
    app.set_popup_page_config(page_config_json(w, env.extensions_active, true));
    app.set_frame_rules(script_source(PageScript::FrameRules, {}));
    // Titles follow the page only where several windows have to be told apart: not for a popover,
    // and popups have their own rule below.
    bool tabbing = !request.features && config.multi_window && !w.popover;
    if (request.features) {
        // A blank title is ignored so that it does not wipe out the host name given to the popup.
        settings.on_title_changed = [](shell::Window& win, const std::string& title) {
            if (!trim_ascii(title).empty()) win.set_title(title);
        };
    } else {
        settings.on_title_changed = [tabbing](shell::Window& win, const std::string& title) {
            // The main window's title may carry the unread count for the badge.
            if (win.label() == kMainWindowLabel) notify::sync_badge_from_title(win.app(), title, win.has_focus());
            if (tabbing && !trim_ascii(title).empty()) win.set_title(title);
        };
    }

    if (settings.navigation_buttons) settings.navigation_buttons->on_step = navigation::step_webview_history;
    settings.on_title_bar_double_click = perform_title_bar_double_click;
    // Captures nothing: the app and the label come from the window that asks, so the same hook
    // serves popups opened by popups.
    settings.on_new_window = [](shell::Window& opener, const std::string& url) {
        return handle_new_window_request(opener.app(), opener.label(), url);
    };
    // A link or a form asks with no window features.
    settings.may_open_window = [new_window = w.new_window](shell::Window&, const std::string& url) {
        return popup_allowed(new_window, url, {});
    };
    // A frame of another site may not send the window away from the site.
    settings.opens_outside = [w](const shell::NavigationFacts& facts) { return navigation::opens_outside(w, facts); };
    settings.open_outside = navigation::open_outside;
    if (request.opener) {
        // Shown only once the engine reports the popup ready, as its requested size and position
        // arrive with that call.
        settings.on_ready_to_show = [opener = *request.opener, url = request.requested_url](
                                        shell::Window& popup, const shell::PopupFeatures& features) {
            return show_requested_popup(popup, opener, url, features);
        };
        settings.on_page_close = close_popup_from_page;
    }

    // The settings are moved away here, so every hook has to be set above this line. What follows
    // works on the live window.
    auto built = app.create_window(std::move(settings));
    if (!built) return built;
    shell::Window* window = *built;
    install_script_dialogs(*window, site_addresses(w));
    if (host) {
        host->add_tab(*window, [w](const std::string& url, const std::string& shown) {
            return navigation::loads_for_others(w, url, shown);
        });
        if (deferred_url)
            host->run_when_loaded([&app, label = window->label(), url = *deferred_url] {
                if (shell::Window* still = app.window(label)) still->load_url(url);
            });
    }

    // A private window gets no passkey handler, which would keep its store in the data folder, and
    // neither does one that ignores certificate errors.
    if (!w.incognito && !w.ignore_certificate_errors)
        passkey::install_passkey_handler(
            *window, {app.data_dir() / passkey::kStoreFile, state.shell_config.identifier,
                      product.empty() ? std::string("Vyre") : product},
            w.url);

    // Not reached for the configured window, which is requested invisible.
    if (request.visible) apply_initial_fullscreen(*window);
    if (auth) {
        if (auto policy = auth_policy(config)) {
            install_auth_handling(*window, *policy);
        } else {
            log(policy.error());
            log("Failed to configure authentication handling.");
        }
        // Loads the address even when no policy could be made, since the window would otherwise
        // stay on its blank page. It comes from the request because the settings were blanked and
        // moved away.
        window->load_url(request.start_url);
    }
    return window;
}

}  // namespace vyre::window
