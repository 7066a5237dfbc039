#include "lib/app_menu.h"

#include <memory>
#include <set>

#include "app/navigation/navigation.h"
#include "app/window/page_address.h"
#include "app/window/popups.h"
#include "lib/menu_actions.h"
#include "lib/menu_model.h"
#include "lib/windows.h"
#include "shell/main_thread.h"
#include "shell/plugins.h"

namespace vyre {
namespace {

// The program's package, as the menu's name rule knows it.
constexpr const char* kPackageName = "vyre";

void prompt_for_address(shell::Window& window) {
    OpenUrlTexts texts = open_url_texts(detect_ui_language());
    GtkWidget* dialog = gtk_message_dialog_new(window.gtk_window(), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_NONE, "%s", texts.title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", texts.explanation.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), texts.open.c_str(), GTK_RESPONSE_ACCEPT);
    gtk_dialog_add_button(GTK_DIALOG(dialog), texts.cancel.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry), "https://");
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_widget_set_size_request(entry, 340, 24);
    gtk_box_pack_start(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), entry, FALSE, FALSE,
                       0);
    gtk_widget_show(entry);
    gtk_widget_grab_focus(entry);
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    std::string text = gtk_entry_get_text(GTK_ENTRY(entry));
    gtk_widget_destroy(dialog);
    navigation::open_entered_address(window, response == GTK_RESPONSE_ACCEPT, text);
}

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
    bool print(const std::string& label) override {
        shell::Window* w = app_.window(label);
        if (!w) return false;
        WebKitPrintOperation* operation = webkit_print_operation_new(w->web_view());
        webkit_print_operation_run_dialog(operation, w->gtk_window());
        g_object_unref(operation);
        return true;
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
    void copy_text(const std::string& text) override {
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(),
                               static_cast<gint>(text.size()));
    }
    void prompt_open_url(const std::string& label) override {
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
    void set_menu_mark(const std::string& label, bool on) override {
        if (shell::Window* w = app_.window(label)) app_.set_menu_check("always_on_top", w, on);
    }
    // No web-extension host on this platform build: nothing to open.
    void open_extension_settings(const std::string&) override {}

private:
    shell::App& app_;
};

// Where the clearing of every web view stands.
struct Clearing {
    shell::App* app;
    int pending = 0;
    bool any_cleared = false;
};

void cleared(GObject* source, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<Clearing*>(data);
    GError* error = nullptr;
    if (webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error))
        state->any_cleared = true;
    else
        g_error_free(error);
    // Restart only once every web view's data is gone.
    if (--state->pending > 0) return;
    if (state->any_cleared) state->app->restart();
    delete state;
}

}  // namespace

Result<void> install_app_menu(shell::App& app, const StartupFlags& flags) {
    MenuInputs inputs;
    inputs.new_window_enabled = flags.new_window_enabled;
    inputs.find_enabled = flags.find_enabled;
    inputs.app_name = app_menu_name(app.context().config.product_name, kPackageName);
    inputs.language = detect_ui_language();
    shell::MenuBarSpec spec;
    spec.model = build_menu_model(inputs);
    spec.app_name = inputs.app_name;
    spec.on_item = [&app](const std::string& id) {
        AppMenuHost host(app);
        handle_app_menu_event(host, id);
    };
    app.set_menu_bar(std::move(spec));
    return {};
}

void sync_menu_marks(shell::Window& window) {
    AppMenuHost host(window.app());
    sync_always_on_top_marks(host, window.label());
}

void clear_cache_and_restart(shell::App& app) {
    ClearCacheTexts texts = clear_cache_texts(detect_ui_language());
    if (!shell::on_main_thread()) return;
    AppMenuHost host(app);
    auto target = menu_target_window(host);
    shell::Window* parent = target ? app.window(*target) : nullptr;
    GtkWidget* dialog = gtk_message_dialog_new(parent ? parent->gtk_window() : nullptr, GTK_DIALOG_MODAL,
                                               GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", texts.title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", texts.text.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), texts.confirm.c_str(), GTK_RESPONSE_ACCEPT);
    gtk_dialog_add_button(GTK_DIALOG(dialog), texts.cancel.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    if (response != GTK_RESPONSE_ACCEPT) return;

    // Web views share a data manager unless they are incognito: each one once.
    std::set<WebKitWebsiteDataManager*> managers;
    for (shell::Window* w : app.windows()) managers.insert(webkit_web_view_get_website_data_manager(w->web_view()));
    if (managers.empty()) return;
    auto* state = new Clearing{&app, static_cast<int>(managers.size())};
    for (WebKitWebsiteDataManager* m : managers)
        webkit_website_data_manager_clear(m, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, cleared, state);
}

}  // namespace vyre
