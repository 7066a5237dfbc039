#include "shell/menu_bar.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "shell/app.h"
#include "shell/native.h"

namespace vyre::shell {

namespace {

// The program's icons lie beside it, in the built tree as in the installed
// one, wherever no icon theme looks.
void find_own_icons() {
    static bool added = false;
    if (added) return;
    added = true;
    gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
    if (!exe) return;
    gchar* bin = g_path_get_dirname(exe);
    gchar* icons = g_build_filename(bin, "..", "share", "icons", nullptr);
    gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), icons);
    g_free(icons);
    g_free(bin);
    g_free(exe);
}

void show_about(Window& w, const std::string& name) {
    const ShellConfig& config = w.app().context().config;
    find_own_icons();
    const std::string& version = config.version;
    gtk_show_about_dialog(native_window(w), "program-name", name.c_str(), "logo-icon-name",
                          config.identifier.c_str(), "version", version.empty() ? nullptr : version.c_str(),
                          nullptr);
}

void run_standard(Window& w, MenuStandardItem::Kind kind) {
    using K = MenuStandardItem::Kind;
    App& app = w.app();
    WebKitWebView* view = native_view(w);
    switch (kind) {
        case K::About: break;  // handled where the name is known
        case K::Services: break;
        case K::Hide:
            for (Window* each : app.windows()) gtk_window_iconify(native_window(*each));
            break;
        case K::HideOthers:
            for (Window* each : app.windows())
                if (each != &w) gtk_window_iconify(native_window(*each));
            break;
        case K::ShowAll:
            for (Window* each : app.windows())
                if (each->is_visible()) gtk_window_deiconify(native_window(*each));
            break;
        case K::Quit: app.exit(0); break;
        case K::CloseWindow: w.request_close(); break;
        case K::Undo: webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_UNDO); break;
        case K::Redo: webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_REDO); break;
        case K::Cut: webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_CUT); break;
        case K::Copy: webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_COPY); break;
        case K::Paste: webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_PASTE); break;
        case K::SelectAll: webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
        case K::FullScreen: w.set_fullscreen(!w.is_fullscreen()); break;
        case K::Minimize: gtk_window_iconify(native_window(w)); break;
        case K::Zoom: w.set_maximized(!w.is_maximized()); break;
    }
}

// The keys the platform gives its standard items.
const char* standard_accelerator(MenuStandardItem::Kind kind) {
    using K = MenuStandardItem::Kind;
    switch (kind) {
        case K::Quit: return "CmdOrCtrl+Q";
        case K::CloseWindow: return "CmdOrCtrl+W";
        case K::Undo: return "CmdOrCtrl+Z";
        case K::Redo: return "CmdOrCtrl+Shift+Z";
        case K::Cut: return "CmdOrCtrl+X";
        case K::Copy: return "CmdOrCtrl+C";
        case K::Paste: return "CmdOrCtrl+V";
        case K::SelectAll: return "CmdOrCtrl+A";
        case K::FullScreen: return "F11";
        default: return nullptr;
    }
}

const char* standard_label(MenuStandardItem::Kind kind) {
    using K = MenuStandardItem::Kind;
    switch (kind) {
        case K::About: return "About";
        case K::Services: return "Services";
        case K::Hide: return "Hide";
        case K::HideOthers: return "Hide Others";
        case K::ShowAll: return "Show All";
        case K::Quit: return "Quit";
        case K::CloseWindow: return "Close Window";
        case K::Undo: return "Undo";
        case K::Redo: return "Redo";
        case K::Cut: return "Cut";
        case K::Copy: return "Copy";
        case K::Paste: return "Paste";
        case K::SelectAll: return "Select All";
        case K::FullScreen: return "Toggle Full Screen";
        case K::Minimize: return "Minimize";
        case K::Zoom: return "Zoom";
    }
    return "";
}

// The editing keys the engine acts on itself, in every frame; bound here as
// well, a refused paste would run a second time. It leaves Undo and Redo to
// the program: their keys come back from the page unhandled.
bool engine_key(MenuStandardItem::Kind kind) {
    using K = MenuStandardItem::Kind;
    return kind == K::Cut || kind == K::Copy || kind == K::Paste || kind == K::SelectAll;
}

// Shows the key beside the label; binds it too unless `shown_only`. The
// key bound, if any.
std::optional<std::pair<guint, GdkModifierType>> add_key(GtkWidget* item, GtkAccelGroup* group,
                                                         const std::optional<std::string>& accelerator,
                                                         bool shown_only = false) {
    if (!accelerator) return std::nullopt;
    auto gtk = gtk_accelerator(*accelerator);
    if (!gtk) return std::nullopt;
    guint key = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(gtk->c_str(), &key, &mods);
    if (key == 0) return std::nullopt;
    if (shown_only) {
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), key, mods);
        return std::nullopt;
    }
    gtk_widget_add_accelerator(item, "activate", group, key, mods, GTK_ACCEL_VISIBLE);
    return std::pair{gdk_keyval_to_lower(key), mods};
}

// Set on a web view from the death of its web process until it loads again.
constexpr const char* kPageGone = "vyre-page-gone";

// Key presses the web view has and has not answered yet, as GDK gives them.
struct PendingKeys {
    struct Key {
        guint32 time;
        guint16 code;
        guint state;
        bool operator==(const Key&) const = default;
    };
    std::deque<Key> keys;
    // The window's items with a key of their own, for a key the menu may
    // want before the page.
    struct ItemKey {
        guint key;
        GdkModifierType mods;
        std::string id;
    };
    Window* window = nullptr;
    std::function<bool(Window&, const std::string&)> before_page;
    std::vector<ItemKey> item_keys;

    bool menu_first(const GdkEventKey* event) const {
        if (!before_page) return false;
        const guint key = gdk_keyval_to_lower(event->keyval);
        const auto mods = GdkModifierType(event->state & gtk_accelerator_get_default_mod_mask());
        for (const ItemKey& k : item_keys)
            if (k.key == key && k.mods == mods) return before_page(*window, k.id);
        return false;
    }
};

// The page has each key before the menu: a key the page takes (its own
// handler, the page script's, the engine's editing) ends there, wherever the
// focus is; the engine hands one it leaves back to the window as the same
// event, which then meets the accelerators. So each key acts once.
gboolean page_first(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    auto* pending = static_cast<PendingKeys*>(data);
    GtkWindow* window = GTK_WINDOW(widget);
    GtkWidget* focus = gtk_window_get_focus(window);
    if (!focus || !WEBKIT_IS_WEB_VIEW(focus)) return FALSE;
    // A view whose web process died claims every key and answers none.
    if (g_object_get_data(G_OBJECT(focus), kPageGone)) return FALSE;
    // The menu's own before a page that could not act on the key.
    if (pending->menu_first(event) && gtk_window_activate_key(window, event)) return TRUE;
    PendingKeys::Key key{event->time, event->hardware_keycode, event->state};
    if (auto it = std::find(pending->keys.begin(), pending->keys.end(), key); it != pending->keys.end()) {
        pending->keys.erase(it);
        // Left by the page. The view passes on the next key it gets without
        // a look, so it must get this one still, after the accelerators.
        if (!gtk_window_activate_key(window, event)) return FALSE;
        gtk_window_propagate_key_event(window, event);
        return TRUE;
    }
    pending->keys.push_back(key);
    // Bounded: a key the engine never answers (its process died) is dropped.
    if (pending->keys.size() > 32) pending->keys.pop_front();
    if (gtk_window_propagate_key_event(window, event)) return TRUE;
    // Passed on unseen: handed to the view again, it would go round for ever.
    std::erase(pending->keys, key);
    gtk_window_activate_key(window, event);
    return TRUE;
}

// The label as text, never a mnemonic or markup.
GtkWidget* labelled_item(const std::string& label) { return gtk_menu_item_new_with_label(label.c_str()); }

}  // namespace

GtkWidget* AppEngine::build_menu_bar(App& app, Window& window) {
    const MenuBarSpec& spec = *app.menu_;
    GtkAccelGroup* group = gtk_accel_group_new();
    gtk_window_add_accel_group(native_window(window), group);
    g_object_unref(group);
    auto* pending = new PendingKeys;
    pending->window = &window;
    pending->before_page = spec.key_before_page;
    g_object_set_data_full(G_OBJECT(native_window(window)), "vyre-pending-keys", pending,
                           [](gpointer p) { delete static_cast<PendingKeys*>(p); });
    g_signal_connect(native_window(window), "key-press-event", G_CALLBACK(page_first), pending);
    WebKitWebView* view = native_view(window);
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView* v, WebKitWebProcessTerminationReason, gpointer) {
                         g_object_set_data(G_OBJECT(v), kPageGone, GINT_TO_POINTER(1));
                     }),
                     nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent e, gpointer) {
                         if (e == WEBKIT_LOAD_STARTED) g_object_set_data(G_OBJECT(v), kPageGone, nullptr);
                     }),
                     nullptr);

    GtkWidget* bar = gtk_menu_bar_new();
    for (const Submenu& sub : spec.model.submenus) {
        GtkWidget* top = labelled_item(sub.title);
        GtkWidget* menu = gtk_menu_new();
        gtk_menu_set_accel_group(GTK_MENU(menu), group);
        for (const MenuEntry& entry : sub.entries) {
            GtkWidget* item = nullptr;
            if (std::holds_alternative<MenuSeparator>(entry)) {
                item = gtk_separator_menu_item_new();
            } else if (auto* custom = std::get_if<MenuItem>(&entry)) {
                item = labelled_item(custom->label);
                gtk_widget_set_sensitive(item, custom->enabled);
                gtk_widget_set_no_show_all(item, !custom->visible);
                engine_of(window).menu_items.emplace_back(custom->id, GTK_MENU_ITEM(item));
                if (auto key = add_key(item, group, custom->accelerator))
                    pending->item_keys.push_back({key->first, key->second, custom->id});
                g_object_set_data_full(G_OBJECT(item), "vyre-id", g_strdup(custom->id.c_str()), g_free);
                g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* i, gpointer self) {
                                     auto* app = static_cast<App*>(self);
                                     app->menu_->on_item(static_cast<const char*>(g_object_get_data(G_OBJECT(i), "vyre-id")));
                                 }),
                                 &app);
            } else if (auto* check = std::get_if<MenuCheckItem>(&entry)) {
                item = gtk_check_menu_item_new_with_label(check->label.c_str());
                gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), check->checked);
                gtk_widget_set_sensitive(item, check->enabled);
                add_key(item, group, check->accelerator);
                g_object_set_data_full(G_OBJECT(item), "vyre-id", g_strdup(check->id.c_str()), g_free);
                g_signal_connect(item, "toggled", G_CALLBACK(+[](GtkCheckMenuItem* i, gpointer self) {
                                     auto* app = static_cast<App*>(self);
                                     if (app->menu_syncing_) return;
                                     app->menu_->on_item(static_cast<const char*>(g_object_get_data(G_OBJECT(i), "vyre-id")));
                                 }),
                                 &app);
                engine_of(window).menu_checks.emplace_back(check->id, GTK_CHECK_MENU_ITEM(item));
            } else {
                const auto& standard = std::get<MenuStandardItem>(entry);
                item = labelled_item(standard.label.value_or(standard_label(standard.kind)));
                if (const char* key = standard_accelerator(standard.kind))
                    add_key(item, group, std::string(key), engine_key(standard.kind));
                if (standard.kind == MenuStandardItem::Kind::Services) gtk_widget_set_sensitive(item, FALSE);
                g_object_set_data(G_OBJECT(item), "vyre-kind", GINT_TO_POINTER(static_cast<int>(standard.kind) + 1));
                g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* i, gpointer data) {
                                     auto* w = static_cast<Window*>(data);
                                     auto kind = static_cast<MenuStandardItem::Kind>(
                                         GPOINTER_TO_INT(g_object_get_data(G_OBJECT(i), "vyre-kind")) - 1);
                                     if (kind == MenuStandardItem::Kind::About)
                                         show_about(*w, w->app().menu_->app_name);
                                     else
                                         run_standard(*w, kind);
                                 }),
                                 &window);
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        }
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    }
    gtk_widget_show_all(bar);
    return bar;
}

void App::set_menu_item(const std::string& id, const std::string& label, bool enabled, bool visible) {
    if (menu_)
        for (Submenu& sub : menu_->model.submenus)
            for (MenuEntry& entry : sub.entries)
                if (auto* item = std::get_if<MenuItem>(&entry); item && item->id == id) {
                    item->label = label;
                    item->enabled = enabled;
                    item->visible = visible;
                }
    for (auto& w : windows_)
        for (auto& [item_id, item] : engine_of(*w).menu_items) {
            if (item_id != id) continue;
            if (label != gtk_menu_item_get_label(item)) gtk_menu_item_set_label(item, label.c_str());
            gtk_widget_set_sensitive(GTK_WIDGET(item), enabled);
            gtk_widget_set_no_show_all(GTK_WIDGET(item), !visible);
            gtk_widget_set_visible(GTK_WIDGET(item), visible);
        }
}

void App::set_menu_check(const std::string& id, const Window* window, bool checked) {
    menu_syncing_ = true;
    for (auto& w : windows_) {
        if (window && w.get() != window) continue;
        for (auto& [item_id, item] : engine_of(*w).menu_checks)
            if (item_id == id) gtk_check_menu_item_set_active(item, checked);
    }
    menu_syncing_ = false;
}

}  // namespace vyre::shell
