/*
 * Builds the status icon and its menu, and passes clicks and menu choices to the tray logic
 * through a host that acts on the application's windows. build_tray settles its inputs first, then
 * removes the old tray, creates the new icon and hands it to the application as managed state.
 * Later changes to the mark find the icon through that state and do nothing when it is gone. The
 * start-up state and the press record are shared with the callbacks, which run long after
 * build_tray has returned.
 */
#include "lib/app_tray.h"

#include <atomic>
#include <climits>
#include <unistd.h>

#include "app/window/app_state.h"
#include "app/window/visibility.h"
#include "app/window/window_labels.h"
#include "base/log.h"
#include "lib/app_menu.h"
#include "lib/tray.h"
#include "lib/tray_menu.h"
#include "lib/window_placement.h"
#include "lib/windows.h"
#include "shell/plugins.h"
#include "shell/status_icon.h"

namespace vyre {
namespace {

// Held by the application's managed state, and owns the icon: the icon is destroyed together with
// this.
struct AppTray {
    std::unique_ptr<shell::StatusIcon> icon;
    // Set from popover mode when the tray is built; while false, mark updates stop before they
    // reach the icon.
    bool has_always_on_top = false;
};

// The main window if it exists, else the first of the others, else null when no window is open.
shell::Window* target_window(shell::App& app) {
    if (shell::Window* main = app.window(window::kMainWindowLabel)) return main;
    auto all = app.windows();
    return all.empty() ? nullptr : all.front();
}

// The `vyre::` on some calls is needed: inside the class the bare name finds the method, which
// hides the free function of the same name.
class AppTrayHost : public TrayHost {
public:
    explicit AppTrayHost(shell::App& app) : app_(app) {}
    bool main_window_visible() override { return window::is_main_window_visible(app_); }
    bool any_window_visible() override { return window::any_window_visible(app_); }
    void hide_application() override { window::hide_application(app_); }
    void unhide_application() override { window::unhide_application(app_); }
    void hide_all_windows() override { window::hide_all_windows(app_); }
    void show_all_windows() override { window::show_all_windows(app_); }
    void toggle_all_windows() override { window::toggle_all_windows(app_); }
    void place_popover_under_tray(const window::IconRect& icon) override { vyre::place_popover_under_tray(app_, icon); }
    void place_window_near_tray(const window::IconRect& icon) override { vyre::place_window_near_tray(app_, icon); }
    void prepare_popover_show() override { vyre::prepare_popover_show(app_); }
    void open_new_window() override { vyre::open_new_window(app_); }
    // Reads one window, while the setter below goes over all of them, so windows that differed
    // agree after a change.
    bool target_always_on_top() override {
        shell::Window* w = target_window(app_);
        return w && w->is_always_on_top();
    }
    void set_every_window_always_on_top(bool on) override {
        for (shell::Window* w : app_.windows()) w->set_always_on_top(on);
    }
    void set_tray_mark(bool on) override { set_tray_always_on_top_mark(app_, on); }
    void sync_always_on_top_marks() override {
        if (shell::Window* w = target_window(app_)) sync_menu_marks(*w);
    }
    void save_window_state(std::uint32_t flags) override {
        auto* plugin = app_.plugin<shell::WindowStatePlugin>();
        if (!plugin) return;
        // The interface returns nothing here, so a failed save is logged and the caller carries
        // on.
        if (auto saved = plugin->save(app_, flags); !saved) log("Could not save the window state: " + saved.error());
    }
    void exit(int status) override { app_.exit(status); }

private:
    shell::App& app_;
};

Result<std::filesystem::path> running_executable() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n < 0) return fail("Could not find the running program");
    std::error_code error;
    // If the program's file was deleted while running, Linux adds " (deleted)" to the link's text;
    // canonical then finds no such file and the caller gets the error.
    auto canonical = std::filesystem::canonical(std::string(buffer, size_t(n)), error);
    if (error) return fail("Could not resolve the running program: " + error.message());
    return canonical;
}

window::IconRect icon_rect(const shell::StatusIconClick& c) {
    using Unit = window::IconRect::Unit;
    return {c.x, c.y, c.width, c.height, c.logical ? Unit::Logical : Unit::Physical};
}

TrayClick tray_click(const shell::StatusIconClick& c) {
    using B = shell::StatusIconClick::Button;
    TrayClick click;
    // Any button other than left and right counts as the middle one.
    click.button = c.button == B::Left    ? TrayClick::Button::Left
                   : c.button == B::Right ? TrayClick::Button::Right
                                          : TrayClick::Button::Middle;
    click.state = c.down ? TrayClick::State::Down : TrayClick::State::Up;
    click.icon = icon_rect(c);
    return click;
}

}  // namespace

// The result has three cases: an error when no tray was built, false when it was built but no
// panel shows it yet, and true when it can be reached. A caller must not take false for a failure.
Result<bool> build_tray(shell::App& app, const StartupFlags& flags, std::shared_ptr<Startup> startup) {
    auto state = app.state<MultiWindowState>();
    if (!state) return fail("The tray needs the application state");
    const config::VyreConfig& config = state->config;

    shell::Window* main = app.window(window::kMainWindowLabel);
    TrayMenuInputs menu;
    menu.language = detect_ui_language();
    menu.popover_mode = flags.popover_mode;
    menu.new_window_enabled = flags.new_window_enabled;
    // Without a main window the mark starts from the first configured window, so that list must
    // not be empty.
    menu.always_on_top = main ? main->is_always_on_top() : config.windows.front().always_on_top;

    TrayModes modes{flags.popover_mode, config::runs_as_accessory(config), flags.fullscreen_window};

    TrayIconInputs icon_inputs{config.system_tray_resource, running_executable, config.system_tray_path,
                               shell::has_window_icon(), [](const std::filesystem::path& file) {
                                   // With the error code, exists answers false for a path it
                                   // cannot examine instead of throwing.
                                   std::error_code error;
                                   return std::filesystem::exists(file, error);
                               }};
    auto icon = choose_tray_icon(icon_inputs, shell::load_icon_file);
    if (!icon) return fail(icon.error());

    // Comes after the icon is chosen, so a failure up to there leaves the old tray in place. A
    // failure to create the new icon further down leaves no tray at all.
    remove_tray(app);
    static std::atomic<unsigned> counter{0};
    shell::StatusIconSpec spec;
    // A rebuilt tray gets an id not used before in this process: vyre-tray-1, then vyre-tray-2.
    spec.id = "vyre-tray-" + std::to_string(++counter);
    spec.title = app.context().config.product_name;
    spec.menu = build_tray_menu(menu);
    // In accessory or popover mode the left button does not open the menu: with popover mode on,
    // `!false && !true` gives false.
    spec.menu_on_left_click = !modes.runs_as_accessory && !modes.popover_mode;
    if (icon->kind == TrayIconChoice::Kind::File) spec.icon_file = icon->file;
    spec.use_window_icon = icon->kind == TrayIconChoice::Kind::WindowIcon;
    if (icon->kind == TrayIconChoice::Kind::None) log("No tray icon available; tray will build without an icon.");
    spec.on_item = [&app, startup, modes](const std::string& id) {
        AppTrayHost host(app);
        handle_tray_menu_event(host, *startup, modes, id);
    };
    // Lives outside the callback so that one click event can be judged by those before it; a
    // rebuilt tray starts with a fresh record.
    auto press = std::make_shared<TrayPress>();
    spec.on_click = [&app, startup, modes, press](const shell::StatusIconClick& c) {
        AppTrayHost host(app);
        handle_tray_click(host, *startup, *press, modes, tray_click(c), std::chrono::steady_clock::now());
    };

    auto built = shell::create_status_icon(std::move(spec));
    if (!built) return fail(built.error());
    auto tray = std::make_shared<AppTray>();
    tray->icon = std::move(*built);
    tray->has_always_on_top = flags.popover_mode;
    // Read before `tray` is moved into the managed state, which leaves the pointer here null.
    bool reachable = tray->icon->reachable();
    bool item = tray->icon->kind() == shell::StatusIcon::Kind::NotifierItem;
    log(item ? "Status icon: a StatusNotifierItem"
             : std::string("Status icon: XEmbed, as no StatusNotifierWatcher runs") +
                   (reachable ? "" : "; no panel embeds it yet"));
    app.manage(std::move(tray));
    return reachable;
}

void remove_tray(shell::App& app) {
    // Replacing the managed pointer with a null one lets go of the tray and its icon. The check
    // avoids storing an empty entry when no tray was built.
    if (app.state<AppTray>()) app.manage(std::shared_ptr<AppTray>());
}

void set_tray_always_on_top_mark(shell::App& app, bool on) {
    auto tray = app.state<AppTray>();
    if (tray && tray->has_always_on_top) tray->icon->set_check(kTrayAlwaysOnTopId, on);
}

}  // namespace vyre
