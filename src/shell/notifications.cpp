#include <libnotify/notify.h>

#include "shell/plugins.h"

#include <memory>

#include "base/log.h"

namespace vyre::shell {

struct NotificationPlugin::Shown {
    NotificationPlugin* owner;
    std::string key;
    NotifyNotification* notification;
    std::function<void()> on_click;
};

namespace {

constexpr const char* kServerName = "org.freedesktop.Notifications";

bool has_capability(GList* caps, const char* name) {
    for (GList* l = caps; l; l = l->next)
        if (g_strcmp0(static_cast<const char*>(l->data), name) == 0) return true;
    return false;
}

// Whether a notification server runs or can be started: asking libnotify
// without one only makes it complain on standard error.
bool server_on_bus() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    auto ask = [bus](const char* method, GVariant* args) {
        return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", method, args, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                           2000, nullptr, nullptr);
    };
    bool found = false;
    if (GVariant* owned = ask("NameHasOwner", g_variant_new("(s)", kServerName))) {
        g_variant_get(owned, "(b)", &found);
        g_variant_unref(owned);
    }
    if (!found) {
        if (GVariant* names = ask("ListActivatableNames", nullptr)) {
            const gchar** list = nullptr;
            g_variant_get(names, "(^a&s)", &list);
            for (const gchar** n = list; n && *n && !found; ++n) found = g_strcmp0(*n, kServerName) == 0;
            g_free(list);
            g_variant_unref(names);
        }
    }
    g_object_unref(bus);
    return found;
}

// An answer may come after the plugin is gone: the read is cancelled then,
// and its answer touches nothing.
struct CapabilityRead {
    NotificationPlugin* plugin;
    std::string owner;
};

}  // namespace

NotificationPlugin::~NotificationPlugin() {
    stop_watching();
    release();
}

void NotificationPlugin::stop_watching() {
    if (watch_) g_bus_unwatch_name(watch_);
    watch_ = 0;
    if (reads_) {
        g_cancellable_cancel(reads_);
        g_object_unref(reads_);
    }
    reads_ = nullptr;
}

void NotificationPlugin::read_capabilities(GDBusConnection* bus, const std::string& owner) {
    owner_ = owner;
    if (!reads_) reads_ = g_cancellable_new();
    g_dbus_connection_call(
        bus, owner.c_str(), "/org/freedesktop/Notifications", kServerName, "GetCapabilities", nullptr,
        G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, reads_,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<CapabilityRead> read(static_cast<CapabilityRead*>(data));
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            if (!reply) {
                if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                    log("Could not read the notification server's capabilities: " + std::string(error->message));
                g_error_free(error);
                return;
            }
            NotificationPlugin* plugin = read->plugin;
            // A server that has since given way to another tells nothing.
            if (read->owner == plugin->owner_ && (plugin->started_ || notify_init(plugin->app_name_.c_str()))) {
                GVariantIter* caps = nullptr;
                g_variant_get(reply, "(as)", &caps);
                plugin->actions_ = plugin->markup_ = false;
                const gchar* cap = nullptr;
                while (g_variant_iter_next(caps, "&s", &cap)) {
                    plugin->actions_ = plugin->actions_ || g_strcmp0(cap, "actions") == 0;
                    plugin->markup_ = plugin->markup_ || g_strcmp0(cap, "body-markup") == 0;
                }
                g_variant_iter_free(caps);
                plugin->started_ = true;
            }
            g_variant_unref(reply);
        },
        new CapabilityRead{this, owner});
}

void NotificationPlugin::watch_server() {
    if (watch_) return;
    watch_ = g_bus_watch_name(
        G_BUS_TYPE_SESSION, kServerName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        +[](GDBusConnection* bus, const gchar*, const gchar* owner, gpointer data) {
            auto* plugin = static_cast<NotificationPlugin*>(data);
            if (owner && plugin->owner_ != owner) plugin->read_capabilities(bus, owner);
        },
        +[](GDBusConnection*, const gchar*, gpointer data) { static_cast<NotificationPlugin*>(data)->owner_.clear(); },
        this, nullptr);
}

void NotificationPlugin::release() {
    for (auto& [key, shown] : shown_) {
        g_object_unref(shown->notification);
        delete shown;
    }
    shown_.clear();
}

bool NotificationPlugin::start(const std::string& app_name) {
    if (started_) return true;
    // A server that comes later, or another in its place, is read anew.
    app_name_ = app_name;
    watch_server();
    if (!server_on_bus() || !notify_init(app_name.c_str())) return false;
    GList* caps = notify_get_server_caps();
    if (!caps) {
        notify_uninit();
        return false;
    }
    started_ = true;
    actions_ = has_capability(caps, "actions");
    markup_ = has_capability(caps, "body-markup");
    g_list_free_full(caps, g_free);
    return true;
}

Result<void> NotificationPlugin::show(const std::string& key, const std::string& title, const std::string& body,
                                      std::function<void()> on_click) {
    if (!started_) return fail("no notification server");
    // A server that reads markup must not read the page's.
    gchar* text = markup_ ? g_markup_escape_text(body.c_str(), -1) : g_strdup(body.c_str());
    Shown*& shown = shown_[key];
    if (shown) {
        notify_notification_update(shown->notification, title.c_str(), text, nullptr);
        notify_notification_clear_actions(shown->notification);
    } else {
        shown = new Shown{this, key, notify_notification_new(title.c_str(), text, nullptr), {}};
        g_signal_connect(shown->notification, "closed", G_CALLBACK(+[](NotifyNotification*, gpointer data) {
                             auto* s = static_cast<Shown*>(data);
                             auto it = s->owner->shown_.find(s->key);
                             if (it == s->owner->shown_.end() || it->second != s) return;
                             s->owner->shown_.erase(it);
                             // Not from inside the object's own signal.
                             g_idle_add(+[](gpointer p) -> gboolean {
                                 auto* gone = static_cast<Shown*>(p);
                                 g_object_unref(gone->notification);
                                 delete gone;
                                 return G_SOURCE_REMOVE;
                             }, s);
                         }),
                         shown);
    }
    g_free(text);
    shown->on_click = std::move(on_click);
    if (actions_)
        notify_notification_add_action(
            shown->notification, "default", "Open",
            +[](NotifyNotification*, char*, gpointer data) {
                auto* s = static_cast<Shown*>(data);
                if (s->on_click) s->on_click();
            },
            shown, nullptr);
    GError* error = nullptr;
    if (!notify_notification_show(shown->notification, &error)) {
        std::string message = error ? error->message : "the server refused it";
        if (error) g_error_free(error);
        return fail(message);
    }
    return {};
}

void NotificationPlugin::withdraw(const std::string& key) {
    auto it = shown_.find(key);
    if (it == shown_.end()) return;
    notify_notification_close(it->second->notification, nullptr);
}

void NotificationPlugin::exiting(App&) {
    // The notifications first: they let go of libnotify's connection, which
    // is gone once it is uninitialised.
    release();
    stop_watching();
    if (started_) notify_uninit();
    started_ = false;
}

}  // namespace vyre::shell
