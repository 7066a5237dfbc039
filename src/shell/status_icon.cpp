/*
 * Puts an icon with a menu in the desktop's tray by one of two routes and hands choices and clicks
 * back through the callbacks in the spec. create_status_icon asks the session bus once whether a
 * tray watcher runs: if so, a D-Bus item is started, otherwise a GTK status icon is built. The
 * D-Bus item starts in stages: it serves its object, owns a name, builds its menu, waits until
 * that menu answers over the bus, and then registers with the watcher. Both kinds take their
 * picture from icon_pixbuf and leave check marks to set_check.
 */
#include "shell/status_icon.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <map>

#include "base/log.h"

namespace vyre::shell {
namespace {

// The watcher's interface has the same name, so on_watcher passes this string as both bus name and
// interface.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";

// The contract on_method and on_property must keep: a property declared here needs a branch in
// on_property that returns exactly the declared type, and a method is answered there even when it
// has no effect, as with Scroll.
constexpr const char* kItemXml = R"(<node>
 <interface name='org.kde.StatusNotifierItem'>
  <property name='Category' type='s' access='read'/>
  <property name='Id' type='s' access='read'/>
  <property name='Title' type='s' access='read'/>
  <property name='Status' type='s' access='read'/>
  <property name='IconName' type='s' access='read'/>
  <property name='IconThemePath' type='s' access='read'/>
  <property name='IconPixmap' type='a(iiay)' access='read'/>
  <property name='ToolTip' type='(sa(iiay)ss)' access='read'/>
  <property name='ItemIsMenu' type='b' access='read'/>
  <property name='Menu' type='o' access='read'/>
  <method name='ContextMenu'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
  <method name='Activate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
  <method name='SecondaryActivate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
  <method name='Scroll'><arg name='delta' type='i' direction='in'/><arg name='orientation' type='s' direction='in'/></method>
  <signal name='NewTitle'/>
  <signal name='NewIcon'/>
  <signal name='NewStatus'><arg name='status' type='s'/></signal>
 </interface>
</node>)";

// Returns a new reference the caller must drop, or null when there is no picture. A named file
// decides alone: if it cannot be loaded the result is null, and the window icon is not tried.
GdkPixbuf* icon_pixbuf(const StatusIconSpec& spec) {
    if (spec.icon_file) return gdk_pixbuf_new_from_file(spec.icon_file->c_str(), nullptr);
    if (!spec.use_window_icon) return nullptr;
    GList* icons = gtk_window_get_default_icon_list();
    // The list is the caller's to free but its pixbufs are not, so the first one gets its own
    // reference before the list goes.
    GdkPixbuf* first = icons ? GDK_PIXBUF(g_object_ref(icons->data)) : nullptr;
    g_list_free(icons);
    if (!first)
        if (const char* name = gtk_window_get_default_icon_name())
            first = gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), name, 48, GtkIconLookupFlags(0), nullptr);
    return first;
}

// a(iiay): width, height and ARGB32 pixels in network byte order.
GVariant* pixmap_variant(GdkPixbuf* pixbuf) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
    if (pixbuf) {
        // Makes a copy with four bytes per pixel whether or not the source had alpha, so the loop
        // can step by four. FALSE means no colour is turned transparent.
        GdkPixbuf* rgba = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
        int w = gdk_pixbuf_get_width(rgba), h = gdk_pixbuf_get_height(rgba);
        int stride = gdk_pixbuf_get_rowstride(rgba);
        const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
        std::string argb;
        // The cast comes first so that the product is computed in size_t, not int; a 48 by 48 icon
        // reserves 9216 bytes.
        argb.reserve(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows start a stride apart, which can be more than w * 4 because of padding. The
                // bytes go from RGBA to ARGB: a pixel stored as 10, 20, 30, 255 is sent as 255,
                // 10, 20, 30.
                const guchar* p = pixels + y * stride + x * 4;
                argb += char(p[3]);
                argb += char(p[0]);
                argb += char(p[1]);
                argb += char(p[2]);
            }
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
        g_variant_builder_add(&list, "(ii@ay)", w, h, bytes);
        g_object_unref(rgba);
    }
    return g_variant_builder_end(&list);
}

// Blocks until the bus answers. A failed call counts as no owner, which sends create_status_icon
// to the XEmbed icon.
bool name_has_owner(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

// Callbacks from GLib and D-Bus get a bare pointer to this object, so the destructor has to cut
// off each source that could still call in.
class NotifierItem : public StatusIcon {
public:
    // When start fails halfway, the unique_ptr destroys the item and the destructor undoes the
    // steps that were done.
    static Result<std::unique_ptr<StatusIcon>> create(GDBusConnection* bus, StatusIconSpec spec) {
        std::unique_ptr<NotifierItem> item(new NotifierItem(bus, std::move(spec)));
        if (auto started = item->start(); !started) return fail(started.error());
        return std::unique_ptr<StatusIcon>(std::move(item));
    }

    // start can stop at any step, so a handle is released only if it was obtained; bus_ alone is
    // held from the constructor on.
    ~NotifierItem() override {
        // The item goes before its menu, so no panel reads a menu being taken down.
        if (menu_check_) {
            // A GetLayout call may still be under way. Cancelling makes it finish with
            // G_IO_ERROR_CANCELLED, on which on_menu_answer returns without touching this object.
            g_cancellable_cancel(menu_check_);
            g_object_unref(menu_check_);
        }
        if (retry_) g_source_remove(retry_);
        if (watch_) g_bus_unwatch_name(watch_);
        if (object_) g_dbus_connection_unregister_object(bus_, object_);
        // Nobody waits for the reply, so the call has no callback that could outlive the item.
        if (owned_)
            g_dbus_connection_call(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "ReleaseName", g_variant_new("(s)", name_.c_str()), nullptr,
                                   G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
        if (server_) g_object_unref(server_);
        if (root_) g_object_unref(root_);
        if (pixbuf_) g_object_unref(pixbuf_);
        g_object_unref(bus_);
    }

    Kind kind() const override { return Kind::NotifierItem; }
    bool reachable() const override { return true; }

    // An unknown id is ignored. Setting the property is enough: the dbusmenu server passes the
    // change on to the panels.
    void set_check(const std::string& id, bool on) override {
        auto it = items_.find(id);
        if (it == items_.end()) return;
        dbusmenu_menuitem_property_set_int(it->second, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                           on ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                              : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
    }

private:
    NotifierItem(GDBusConnection* bus, StatusIconSpec spec)
        : bus_(G_DBUS_CONNECTION(g_object_ref(bus))), spec_(std::move(spec)) {}

    // The order matters: the object is served before the name is requested, so whoever sees the
    // name finds the item behind it, and registration waits for ask_for_menu. Success here means
    // the item is served and named, not yet that a watcher knows it.
    Result<void> start() {
        pixbuf_ = icon_pixbuf(spec_);
        GError* error = nullptr;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, &error);
        if (!node) return gerror("The tray item's interface", error);
        static const GDBusInterfaceVTable vtable{&NotifierItem::on_method, &NotifierItem::on_property, nullptr, {}};
        // A path and interface can be registered once per connection, and the session bus
        // connection is shared within the process, so a second item alive at the same time fails
        // here.
        object_ = g_dbus_connection_register_object(bus_, kItemPath, node->interfaces[0], &vtable, this, nullptr, &error);
        // The registration keeps its own reference to the interface description.
        g_dbus_node_info_unref(node);
        if (!object_) return gerror("Could not serve the tray item", error);

        // The process id lets two running programs use the same spec id: process 4321 with id mail
        // asks for org.kde.StatusNotifierItem-4321-mail. The id becomes part of a bus name, so a
        // space in it, for one, makes the request fail.
        name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + spec_.id;
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", name_.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
            -1, nullptr, &error);
        if (!reply) return gerror("Could not own the tray item's name", error);
        guint answer = 0;
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
        // 1 means this connection is now the primary owner. Any other answer is a failure, and
        // owned_ stays false so the destructor does not release a name it never got.
        if (answer != 1) return fail("Could not own the tray item's name " + name_);
        owned_ = true;

        build_menu();
        server_ = dbusmenu_server_new(kMenuPath);
        dbusmenu_server_set_root(server_, root_);
        // The server exports the menu only once its own bus lookup is back;
        // a panel reads the menu the moment the item registers.
        menu_check_ = g_cancellable_new();
        ask_for_menu();
        return {};
    }

    // Asks our own menu for its root, through the bus as a panel would.
    void ask_for_menu() {
        // Parent 0 is the root and depth 0 leaves out its children, since only the fact of an
        // answer counts. The call must stay asynchronous: this same process answers it, and
        // blocking the main thread would hold up the main loop that serves the menu.
        g_dbus_connection_call(bus_, g_dbus_connection_get_unique_name(bus_), kMenuPath, "com.canonical.dbusmenu",
                               "GetLayout", g_variant_new("(ii@as)", 0, 0, g_variant_new_strv(nullptr, 0)), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, menu_check_, &NotifierItem::on_menu_answer, this);
    }

    static void on_menu_answer(GObject* bus, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
        // This test comes before self is used, because a cancelled call means the destructor has
        // run and the pointer is dead.
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            g_error_free(error);
            return;
        }
        auto* me = static_cast<NotifierItem*>(self);
        if (reply) g_variant_unref(reply);
        // An error usually means the menu is not exported yet, so it is asked for again after a
        // pause. The 500th failure no longer passes this test and falls through to the
        // registration, after 499 pauses of 10 ms.
        if (error && ++me->menu_asks_ < kMenuAsks) {
            g_error_free(error);
            me->retry_ = g_timeout_add(kMenuRetryMs, &NotifierItem::on_retry, me);
            return;
        }
        if (error) {
            log(std::string("The tray menu is not served; the item registers without it: ") + error->message);
            g_error_free(error);
        }
        // The waiting is over, so the destructor finds nothing to cancel.
        g_clear_object(&me->menu_check_);
        // Registers now and again whenever a (new) watcher appears.
        me->watch_ = g_bus_watch_name_on_connection(me->bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                    &NotifierItem::on_watcher, nullptr, me, nullptr);
    }

    static gboolean on_retry(gpointer self) {
        auto* me = static_cast<NotifierItem*>(self);
        // The source ends with this call; clearing its number keeps the destructor from removing a
        // source that no longer exists.
        me->retry_ = 0;
        me->ask_for_menu();
        return G_SOURCE_REMOVE;
    }

    // Takes over the error and frees it, so callers return at once and do not read it again.
    static Result<void> gerror(const std::string& what, GError* error) {
        std::string text = what + ": " + (error ? error->message : "unknown error");
        g_clear_error(&error);
        return fail(text);
    }

    // Each entry becomes a child of the root in the spec's order. The root takes its own reference
    // to a child, so the one from dbusmenu_menuitem_new is dropped at the end of the loop.
    void build_menu() {
        root_ = dbusmenu_menuitem_new();
        for (const MenuEntry& entry : spec_.menu) {
            DbusmenuMenuitem* child = dbusmenu_menuitem_new();
            std::string id;
            if (auto* item = std::get_if<MenuItem>(&entry)) {
                id = item->id;
                dbusmenu_menuitem_property_set(child, DBUSMENU_MENUITEM_PROP_LABEL, item->label.c_str());
                dbusmenu_menuitem_property_set_bool(child, DBUSMENU_MENUITEM_PROP_ENABLED, item->enabled);
            } else if (auto* check = std::get_if<MenuCheckItem>(&entry)) {
                id = check->id;
                dbusmenu_menuitem_property_set(child, DBUSMENU_MENUITEM_PROP_LABEL, check->label.c_str());
                dbusmenu_menuitem_property_set_bool(child, DBUSMENU_MENUITEM_PROP_ENABLED, check->enabled);
                dbusmenu_menuitem_property_set(child, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                               DBUSMENU_MENUITEM_TOGGLE_CHECK);
                dbusmenu_menuitem_property_set_int(child, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                                   check->checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                                  : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
            } else if (std::holds_alternative<MenuSeparator>(entry)) {
                dbusmenu_menuitem_property_set(child, DBUSMENU_MENUITEM_PROP_TYPE, "separator");
            }
            // Separators have no id, so they get neither a handler nor a place in items_. When two
            // entries share an id, set_check reaches the later one, while a choice of either is
            // reported.
            if (!id.empty()) {
                items_[id] = child;
                g_object_set_data_full(G_OBJECT(child), "vyre-id", g_strdup(id.c_str()), g_free);
                g_signal_connect(child, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(&NotifierItem::on_activated),
                                 this);
            }
            dbusmenu_menuitem_child_append(root_, child);
            g_object_unref(child);
        }
    }

    static void on_activated(DbusmenuMenuitem* item, guint, gpointer self) {
        auto* me = static_cast<NotifierItem*>(self);
        const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "vyre-id"));
        // The check mark is left as it is; it changes when the program calls set_check.
        if (id && me->spec_.on_item) me->spec_.on_item(id);
    }

    // Runs when the watcher's name is found and again when it gets a new owner, so a restarted
    // panel learns of the item without help from the program.
    static void on_watcher(GDBusConnection* bus, const gchar*, const gchar*, gpointer self) {
        auto* me = static_cast<NotifierItem*>(self);
        g_dbus_connection_call(bus, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                               g_variant_new("(s)", me->name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                               &NotifierItem::on_registered, nullptr);
    }

    // Is given no pointer to the item, so a reply that comes after the item's end touches nothing
    // of it. A refusal is logged and not retried until the watcher appears anew.
    static void on_registered(GObject* bus, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
        if (reply) g_variant_unref(reply);
        if (error) {
            log(std::string("The tray watcher refused the tray item: ") + error->message);
            g_error_free(error);
        }
    }

    static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                          GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
        auto* me = static_cast<NotifierItem*>(self);
        std::string name = method;
        std::optional<StatusIconClick::Button> button;
        if (name == "Activate") button = StatusIconClick::Button::Left;
        if (name == "SecondaryActivate") button = StatusIconClick::Button::Middle;
        if (name == "ContextMenu") button = StatusIconClick::Button::Right;
        // The answer goes out before the callbacks run, so the panel does not wait for the
        // program's handler.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Scroll ends here with no button set, which also keeps its integer and string arguments
        // away from the read of two integers below.
        if (!button || !me->spec_.on_click) return;
        gint x = 0, y = 0;
        g_variant_get(params, "(ii)", &x, &y);
        // The panel tells where it was clicked, not where the icon is: a
        // one-pixel icon at that point.
        StatusIconClick click{*button, true, double(x), double(y), 1, 1, false};
        // One D-Bus call stands for a whole click, so the handler gets a press and then a release.
        // Activate at 1200, 8 arrives twice as the rectangle 1200, 8, 1, 1, with down first true,
        // then false.
        me->spec_.on_click(click);
        click.down = false;
        me->spec_.on_click(click);
    }

    static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                 GError** error, gpointer self) {
        auto* me = static_cast<NotifierItem*>(self);
        std::string name = property;
        if (name == "Category") return g_variant_new_string("ApplicationStatus");
        if (name == "Id") return g_variant_new_string(me->spec_.id.c_str());
        if (name == "Title") return g_variant_new_string(me->spec_.title.c_str());
        if (name == "Status") return g_variant_new_string("Active");
        if (name == "IconName" || name == "IconThemePath") return g_variant_new_string("");
        // Converted anew on each read from the pixbuf loaded in start.
        if (name == "IconPixmap") return pixmap_variant(me->pixbuf_);
        if (name == "ToolTip")
            return g_variant_new("(s@a(iiay)ss)", "", pixmap_variant(nullptr), me->spec_.title.c_str(), "");
        if (name == "ItemIsMenu") return g_variant_new_boolean(me->spec_.menu_on_left_click);
        if (name == "Menu") return g_variant_new_object_path(kMenuPath);
        // GDBus requires the error to be set whenever null is returned.
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
        return nullptr;
    }

    GDBusConnection* bus_;
    StatusIconSpec spec_;
    GdkPixbuf* pixbuf_ = nullptr;
    std::string name_;
    // Five seconds of asking, then the item registers all the same.
    static constexpr int kMenuAsks = 500;
    static constexpr guint kMenuRetryMs = 10;

    guint object_ = 0, watch_ = 0, retry_ = 0;
    GCancellable* menu_check_ = nullptr;
    // Failed asks so far, counted by on_menu_answer up to kMenuAsks.
    int menu_asks_ = 0;
    bool owned_ = false;
    DbusmenuServer* server_ = nullptr;
    DbusmenuMenuitem* root_ = nullptr;
    // Borrowed pointers: root_ keeps the children alive, so the entries hold good as long as it
    // does.
    std::map<std::string, DbusmenuMenuitem*> items_;
};

// GTK 3 marks GtkStatusIcon as deprecated, and the class below is built on it.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

class EmbeddedIcon : public StatusIcon {
public:
    // The icon is made visible last, after its menu and handlers exist. Without a picture it is
    // still created, just with no image set.
    explicit EmbeddedIcon(StatusIconSpec spec) : spec_(std::move(spec)) {
        icon_ = gtk_status_icon_new();
        if (GdkPixbuf* pixbuf = icon_pixbuf(spec_)) {
            gtk_status_icon_set_from_pixbuf(icon_, pixbuf);
            g_object_unref(pixbuf);
        }
        gtk_status_icon_set_title(icon_, spec_.title.c_str());
        gtk_status_icon_set_tooltip_text(icon_, spec_.title.c_str());
        g_signal_connect(icon_, "button-press-event", G_CALLBACK(&EmbeddedIcon::on_button), this);
        g_signal_connect(icon_, "button-release-event", G_CALLBACK(&EmbeddedIcon::on_button), this);
        g_signal_connect(icon_, "popup-menu", G_CALLBACK(&EmbeddedIcon::on_popup), this);
        build_menu();
        gtk_status_icon_set_visible(icon_, TRUE);
    }

    // The icon goes first, so its signals can no longer ask for the menu. The menu is destroyed
    // and then loses the reference build_menu took.
    ~EmbeddedIcon() override {
        gtk_status_icon_set_visible(icon_, FALSE);
        g_object_unref(icon_);
        gtk_widget_destroy(menu_);
        g_object_unref(menu_);
    }

    Kind kind() const override { return Kind::XEmbed; }

    // Asked afresh on each call, so the answer follows a tray that starts or stops later. On a
    // display that is not X11, such as Wayland, there is no XEmbed tray and the answer is false.
    bool reachable() const override {
        GdkDisplay* display = gdk_display_get_default();
        if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
        Display* x = GDK_DISPLAY_XDISPLAY(display);
        // A tray manager shows its presence by owning this selection, numbered by screen: for
        // screen 0 it is _NET_SYSTEM_TRAY_S0.
        std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
        return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != None;
    }

    void set_check(const std::string& id, bool on) override {
        auto it = checks_.find(id);
        if (it == checks_.end()) return;
        // Changing the mark makes GTK emit activate, as a click would. The flag tells on_item to
        // ignore it; without it the program would be told of a choice nobody made.
        syncing_ = true;
        gtk_check_menu_item_set_active(it->second, on);
        syncing_ = false;
    }

private:
    void build_menu() {
        menu_ = gtk_menu_new();
        // A new menu has a floating reference and no parent to take it, so it is claimed here and
        // dropped in the destructor.
        g_object_ref_sink(menu_);
        for (const MenuEntry& entry : spec_.menu) {
            GtkWidget* widget = nullptr;
            std::string id;
            if (auto* item = std::get_if<MenuItem>(&entry)) {
                widget = gtk_menu_item_new_with_label(item->label.c_str());
                gtk_widget_set_sensitive(widget, item->enabled);
                id = item->id;
            } else if (auto* check = std::get_if<MenuCheckItem>(&entry)) {
                widget = gtk_check_menu_item_new_with_label(check->label.c_str());
                // Set before on_item is connected, so the starting mark is not reported as a
                // choice.
                gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), check->checked);
                gtk_widget_set_sensitive(widget, check->enabled);
                id = check->id;
                checks_[id] = GTK_CHECK_MENU_ITEM(widget);
            } else if (std::holds_alternative<MenuSeparator>(entry)) {
                widget = gtk_separator_menu_item_new();
            }
            if (!widget) continue;
            if (!id.empty()) {
                g_object_set_data_full(G_OBJECT(widget), "vyre-id", g_strdup(id.c_str()), g_free);
                g_signal_connect(widget, "activate", G_CALLBACK(&EmbeddedIcon::on_item), this);
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
        }
        gtk_widget_show_all(menu_);
    }

    static void on_item(GtkMenuItem* widget, gpointer self) {
        auto* me = static_cast<EmbeddedIcon*>(self);
        if (me->syncing_) return;
        // A check item's mark is the handler's to set, as in the item.
        if (GTK_IS_CHECK_MENU_ITEM(widget)) {
            // GTK has already flipped the mark when this handler runs, so it is flipped back. For
            // an unmarked item, a click marks it, this unmarks it, and a set_check from the
            // program's handler then marks it for good. The flip emits activate again, which the
            // flag stops at the top.
            me->syncing_ = true;
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget),
                                           !gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget)));
            me->syncing_ = false;
        }
        const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "vyre-id"));
        if (id && me->spec_.on_item) me->spec_.on_item(id);
    }

    // Serves press and release alike. It returns FALSE so that GTK goes on to its own handling,
    // which emits popup-menu for a right click and so leads to on_popup.
    static gboolean on_button(GtkStatusIcon* icon, GdkEventButton* event, gpointer self) {
        auto* me = static_cast<EmbeddedIcon*>(self);
        // Double and triple presses are not single clicks.
        if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return FALSE;
        StatusIconClick click;
        // Button 1 is left and 3 is right; whatever else arrives counts as the middle button.
        click.button = event->button == 1   ? StatusIconClick::Button::Left
                       : event->button == 3 ? StatusIconClick::Button::Right
                                            : StatusIconClick::Button::Middle;
        click.down = event->type == GDK_BUTTON_PRESS;
        // If GTK cannot tell the geometry, the click keeps its zero rectangle and logical stays
        // false.
        GdkRectangle area{};
        if (gtk_status_icon_get_geometry(icon, nullptr, &area, nullptr))
            click = {click.button, click.down, double(area.x), double(area.y), double(area.width),
                     double(area.height), true};
        // The menu opens on the press only, and on_click is still told of both press and release.
        if (me->spec_.menu_on_left_click && click.button == StatusIconClick::Button::Left && click.down)
            gtk_menu_popup_at_pointer(GTK_MENU(me->menu_), reinterpret_cast<GdkEvent*>(event));
        if (me->spec_.on_click) me->spec_.on_click(click);
        return FALSE;
    }

    static void on_popup(GtkStatusIcon*, guint, guint, gpointer self) {
        auto* me = static_cast<EmbeddedIcon*>(self);
        gtk_menu_popup_at_pointer(GTK_MENU(me->menu_), nullptr);
    }

    StatusIconSpec spec_;
    GtkStatusIcon* icon_ = nullptr;
    GtkWidget* menu_ = nullptr;
    std::map<std::string, GtkCheckMenuItem*> checks_;
    // True while a mark is being set from code, so on_item can tell that from a user's choice.
    bool syncing_ = false;
};

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace

// The choice is made once, at creation: a watcher that starts later does not turn an XEmbed icon
// into an item.
Result<std::unique_ptr<StatusIcon>> create_status_icon(StatusIconSpec spec) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus && name_has_owner(bus, kWatcherName)) {
        // A failure to start the item goes back to the caller as an error; there is no fall back
        // to XEmbed. The item holds its own reference to the bus, so this one can be dropped.
        auto item = NotifierItem::create(bus, std::move(spec));
        g_object_unref(bus);
        return item;
    }
    if (bus) g_object_unref(bus);
    // Having no session bus is not an error here, just a reason to take the other route.
    g_clear_error(&error);
    return std::unique_ptr<StatusIcon>(new EmbeddedIcon(std::move(spec)));
}

// Loads the whole picture and throws it away; only success or the loader's message is kept.
Result<void> load_icon_file(const std::filesystem::path& file) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file.c_str(), &error);
    if (!pixbuf) {
        std::string text = error ? error->message : "unknown error";
        g_clear_error(&error);
        return fail(text);
    }
    g_object_unref(pixbuf);
    return {};
}

// Looks at the same two sources as icon_pixbuf, a list of pixbufs and then a theme icon name, but
// does not check that the name can be loaded.
bool has_window_icon() {
    GList* icons = gtk_window_get_default_icon_list();
    bool any = icons != nullptr;
    g_list_free(icons);
    return any || gtk_window_get_default_icon_name() != nullptr;
}

}  // namespace vyre::shell
