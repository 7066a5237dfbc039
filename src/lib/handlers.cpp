#include "lib/handlers.h"

#include "app/notification/page_signals.h"
#include "app/recovery/crash_reload.h"
#include "app/window/page_address.h"
#include "app/window/visibility.h"
#include "app/window/window_labels.h"
#include "base/log.h"
#include "lib/app_menu.h"
#include "lib/windows.h"
#include "shell/main_thread.h"
#include "shell/sheets.h"
#include "util/download_file.h"

namespace vyre {

using shell::App;
using shell::Window;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::seconds kStopTransfersBound{1};

}  // namespace

bool popover_hides_on_blur(const BlurFacts& facts) {
    if (!facts.visible.value_or(false)) return false;
    if (facts.other_window_visible) return false;
    if (facts.sheet_open || facts.modal_open) return false;
    return !facts.always_on_top.value_or(false);
}

void Handlers::web_process_terminated(Window& window) const {
    if (recovery::allow_crash_reload()) window.reload();
}

void Handlers::show_main_window_once(App& app) const {
    if (startup->initial_show_claimed.exchange(true)) return;
    Window* main = app.window(window::kMainWindowLabel);
    if (!main) return;
    if (flags.popover_mode) prepare_popover_show(app);
    main->show();
    window::apply_initial_fullscreen(*main);
}

void Handlers::schedule_deferred_first_show(App& app) const {
    Handlers self = *this;
    shell::run_after(3s, [self, &app] { self.show_main_window_once(app); });
}

void Handlers::page_load(Window& window, shell::PageLoad kind, const std::string& url) const {
    if (kind != shell::PageLoad::Finished) return;
    if (url.starts_with("about:")) return;
    if (window.label() == window::kMainWindowLabel) {
        if (startup->starts_hidden) return;
        show_main_window_once(window.app());
    } else if (window::is_further_window_label(window.label())) {
        window::show_and_focus_window(window);
    }
}

void Handlers::second_instance(App& app) const {
    if (flags.new_window_enabled) {
        open_new_window(app);
        return;
    }
    bring_back_main_window(app);
}

void Handlers::bring_back_main_window(App& app) const {
    Window* main = app.window(window::kMainWindowLabel);
    if (!main) return;
    startup->initial_show_claimed.store(true, std::memory_order_release);
    if (flags.popover_mode && !window::is_main_window_visible(app)) prepare_popover_show(app);
    main->unminimize();
    main->show();
    window::apply_initial_fullscreen(*main);
    main->focus();
}

void Handlers::window_event(Window& window, shell::WindowEvent& event) const {
    using Kind = shell::WindowEvent::Kind;
    bool is_main = window.label() == window::kMainWindowLabel;
    if (event.kind == Kind::Focused) {
        sync_menu_marks(window);
        // The active tab is this window's now.
        sync_extension_actions(window.app());
        if (is_main) notify::sync_badge_on_focus(window.app());
    }
    if (event.kind == Kind::Unfocused && flags.popover_mode && is_main) popover_focus_lost(window);
    if (event.kind == Kind::CloseRequested) {
        if (flags.restore_flag && is_main) window::save_last_url(window.app());
        if (flags.close_hides && is_main) {
            startup->initial_show_claimed.store(true);
            event.prevent_close = true;
            close_hide(window, flags.popover_mode);
        }
    }
}

void Handlers::popover_focus_lost(Window& main) const {
    App& app = main.app();
    BlurFacts facts;
    facts.visible = main.is_visible();
    facts.always_on_top = main.is_always_on_top();
    for (Window* w : app.windows())
        if (w->label() != window::kMainWindowLabel && w->is_visible()) facts.other_window_visible = true;
    facts.sheet_open = shell::has_sheet(main);
    facts.modal_open = shell::on_main_thread() && shell::modal_window_shown();
    if (!popover_hides_on_blur(facts)) return;
    {
        std::lock_guard hold(startup->blur_mutex);
        startup->last_blur_hide = std::chrono::steady_clock::now();
    }
    startup->initial_show_claimed.store(true);
    window::hide_all_windows(app);
}

void Handlers::run_event(App& app, shell::RunEvent event) const {
    switch (event) {
        case shell::RunEvent::Exit:
            if (flags.restore_flag) window::save_last_url(app);
            // Their hidden files go with them; one that does not stop in
            // time is left to the sweep of a later start.
            if (!download::stop_transfers(kStopTransfersBound)) log("Downloads still running at exit");
            break;
        case shell::RunEvent::Reopen:
            if (!window::any_window_visible(app)) bring_back_main_window(app);
            break;
    }
}

}  // namespace vyre
