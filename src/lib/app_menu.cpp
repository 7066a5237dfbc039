/*
 * Builds the menu bar from a model and gives it to the application with two callbacks, each of
 * which makes a short-lived host that carries out the menu logic's requests on windows looked up
 * by label. Extension items and Always on Top marks are brought up to date separately, once the
 * menu exists. Prompts are answered later, so their callbacks keep the application and at most a
 * label, not a window pointer.
 */
#include "lib/app_menu.h"

#include "app/extensions/extension_host.h"
#include "app/extensions/extension_page_windows.h"
#include "app/navigation/navigation.h"
#include "app/window/page_address.h"
#include "app/window/popups.h"
#include "lib/app_tray.h"
#include "lib/menu_actions.h"
#include "lib/menu_model.h"
#include "lib/windows.h"
#include "shell/clipboard.h"
#include "shell/ipc_bridge.h"
#include "shell/main_thread.h"
#include "shell/plugins.h"
#include "shell/sheets.h"

namespace vyre {
namespace {

// Answered later: meanwhile the window may go (a quit, the page's own
// close), and its going ends the prompt without an answer.
void prompt_for_address(shell::Window& window) {
    OpenUrlTexts texts = open_url_texts(detect_ui_language());
    shell::Sheet sheet;
    sheet.message = texts.title;
    sheet.detail = texts.explanation;
    sheet.buttons = {texts.open, texts.cancel};
    sheet.fields.push_back({"", "", false, "https://"});
    shell::present_sheet(window, sheet, [&app = window.app(), label = window.label()](shell::SheetAnswer a) {
        // Button 0 is the first entry of sheet.buttons, the one that opens; reordering them
        // changes what this test means. The check for empty texts keeps front() off an empty list.
        if (a.button != 0 || a.texts.empty()) return;
        if (shell::Window* still = app.window(label)) navigation::open_entered_address(*still, true, a.texts.front());
    });
}

// Carries the menu logic's requests to the real windows. A window is named by its label and looked
// up in each call, so a label whose window has closed makes a command do nothing and a query
// answer false, no address or a zoom of 1.0. It holds nothing but a reference to the application,
// which must outlive it, so one can be made for each event.
class AppMenuHost : public MenuHost {
public:
    explicit AppMenuHost(shell::App& app) : app_(app) {}

    std::vector<std::string> window_labels() const override {
        std::vector<std::string> labels;
        for (shell::Window* w : app_.windows()) labels.push_back(w->label());
        return labels;
    }
    bool is_focused(const std::string& label) const override {
        shell::Window* w = app_.window(label);
        return w && w->has_focus();
    }
    void evaluate(const std::string& label, const std::string& script) override {
        if (shell::Window* w = app_.window(label)) w->evaluate_script(script);
    }
    void print(const std::string& label, const std::string& fallback) override {
        shell::Window* w = app_.window(label);
        if (!w) return;
        // The window decides when this callback runs, and it may have closed by then, so the label
        // is captured and looked up again instead of keeping `w`.
        w->print([&app = app_, label, fallback] {
            if (shell::Window* still = app.window(label)) still->evaluate_script(fallback);
        });
    }
    void reload(const std::string& label) override {
        if (shell::Window* w = app_.window(label)) navigation::reload_webview(*w);
    }
    void step_history(const std::string& label, bool back) override {
        if (shell::Window* w = app_.window(label)) navigation::step_webview_history(*w, back);
    }
    void go_home(const std::string& label) override {
        if (shell::Window* w = app_.window(label)) navigation::navigate_home(*w);
    }
    void open_new_window() override { vyre::open_new_window(app_); }
    void open_link(const std::string& url) override {
        if (auto* opener = app_.plugin<shell::OpenerPlugin>()) (void)opener->open_url(url);
    }
    std::optional<std::string> page_address(const std::string& label) override {
        shell::Window* w = app_.window(label);
        auto url = w ? window::page_url(*w) : std::nullopt;
        if (!url) return std::nullopt;
        return url->text();
    }
    void copy_text(const std::string& text) override { shell::copy_text(text); }
    void prompt_open_url(const std::string& label) override {
        // A request from another thread is dropped, not queued for the main one.
        if (shell::Window* w = app_.window(label); w && shell::on_main_thread()) prompt_for_address(*w);
    }
    void clear_cache_and_restart() override { vyre::clear_cache_and_restart(app_); }
    bool always_on_top(const std::string& label) const override {
        shell::Window* w = app_.window(label);
        return w && w->is_always_on_top();
    }
    void set_always_on_top(const std::string& label, bool on) override {
        if (shell::Window* w = app_.window(label)) w->set_always_on_top(on);
    }
    // Marks the item in this one window's menu; the tray's mark is set apart, by set_tray_mark.
    void set_menu_mark(const std::string& label, bool on) override {
        if (shell::Window* w = app_.window(label)) app_.set_menu_check("always_on_top", w, on);
    }
    void set_tray_mark(bool on) override { set_tray_always_on_top_mark(app_, on); }
    void open_extension_settings(const std::string& identifier) override {
        extensions::open_extension_settings(app_, identifier);
    }
    void open_extension_options(const std::string& identifier) override {
        extensions::open_extension_page_window(app_, identifier, std::nullopt);
    }
    bool page_may_command(const std::string& label, std::string_view command) override {
        shell::Window* w = app_.window(label);
        return w && shell::page_may_command(*w, command);
    }
    double zoom(const std::string& label) const override {
        shell::Window* w = app_.window(label);
        return w ? w->zoom() : 1.0;
    }
    void set_zoom(const std::string& label, double factor) override {
        if (shell::Window* w = app_.window(label)) w->set_zoom(factor);
    }

private:
    shell::App& app_;
};

}  // namespace

// The interface language is read once here, so the model's texts stay in that language until the
// menu is installed again. The callbacks hold `app` by reference and so must not outlive it.
Result<void> install_app_menu(shell::App& app, const StartupFlags& flags, const std::vector<ExtensionEntry>& extensions) {
    MenuInputs inputs;
    inputs.extensions = extensions;
    inputs.new_window_enabled = flags.new_window_enabled;
    inputs.find_enabled = flags.find_enabled;
    inputs.app_name = program_name(app.context().config.product_name);
    inputs.language = detect_ui_language();
    shell::MenuBarSpec spec;
    spec.model = build_menu_model(inputs);
    spec.app_name = inputs.app_name;
    spec.on_item = [&app](const std::string& id) {
        AppMenuHost host(app);
        handle_app_menu_event(host, id);
    };
    // Here the window comes with the call and its label is passed on; on_item receives an id
    // alone, and the menu logic has to find the window through the host.
    spec.key_before_page = [&app](shell::Window& window, const std::string& id) {
        AppMenuHost host(app);
        return menu_key_before_page(host, window.label(), id);
    };
    app.set_menu_bar(std::move(spec));
    // Managed after the menu bar is set, so a sync that the watcher starts finds the items it is
    // to update already there.
    app.manage(std::make_shared<extensions::ActionWatcher>(
        extensions::ActionWatcher{[&app] { sync_extension_actions(app); }}));
    return {};
}

// Takes the active tab once and applies it to every record, so all items describe the same tab.
// Without an extension host there is nothing to show and the menu stays as it is.
void sync_extension_actions(shell::App& app) {
    auto* host = extensions::ExtensionHost::of(app);
    if (!host) return;
    auto tab = host->tabs().active_tab(host->view_facts());
    for (const extensions::ExtensionRecord& record : host->records()) {
        const extensions::ActionState* action = host->action(record.id);
        // An extension without an action keeps the item the menu was built with.
        if (!action) continue;
        // With no active tab the item is worked out from the action without a tab id.
        auto item = extensions::action_menu_item(*action, tab ? std::optional<int>(tab->id) : std::nullopt, record.name);
        app.set_menu_item(extension_item_id(record.id), item.label, item.enabled, item.visible);
    }
}

void sync_menu_marks(shell::Window& window) {
    AppMenuHost host(window.app());
    sync_always_on_top_marks(host, window.label());
}

void clear_cache_and_restart(shell::App& app) {
    ClearCacheTexts texts = clear_cache_texts(detect_ui_language());
    if (!shell::on_main_thread()) return;
    AppMenuHost host(app);
    // The question is attached to the window the menu would act on; when there is none, it is
    // presented on its own further down.
    auto target = menu_target_window(host);
    shell::Window* parent = target ? app.window(*target) : nullptr;
    shell::Sheet sheet;
    sheet.message = texts.title;
    sheet.detail = texts.text;
    sheet.buttons = {texts.confirm, texts.cancel};
    sheet.warning = true;
    // Captures the application alone, as the parent window may close while the question is open.
    // Button 0 is the confirming one; any other answer leaves the data untouched.
    auto done = [&app](shell::SheetAnswer a) {
        if (a.button != 0) return;
        // Restart only once every web view's data is gone.
        app.clear_website_data([&app](bool any_cleared) {
            // When nothing was cleared, the program keeps running without a restart.
            if (any_cleared) app.restart();
        });
    };
    if (parent)
        shell::present_sheet(*parent, sheet, std::move(done));
    else
        shell::present_sheet(sheet, std::move(done));
}

}  // namespace vyre
