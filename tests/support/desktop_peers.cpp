/*
 * Records what a program sends to the desktop and plays the desktop's side back to it. Each class
 * keeps a heap-allocated State whose BusPeer receives calls or signals on its own thread, appends
 * them to lists under the peer's lock and then calls changed(). Test threads wait on those lists
 * through the peer and get copies, never references. Requests towards the program run on the
 * peer's thread, as signals or as blocking calls. Destructors stop the peer before the lists it
 * writes to are freed.
 */
#include "support/desktop_peers.h"

namespace vyre::test {

namespace {

// The "&s" format lends pointers into the array, so each string is copied before the caller
// releases it.
std::vector<std::string> strings(GVariant* array) {
    std::vector<std::string> out;
    GVariantIter iter;
    g_variant_iter_init(&iter, array);
    const gchar* s = nullptr;
    while (g_variant_iter_next(&iter, "&s", &s)) out.emplace_back(s);
    return out;
}

}  // namespace

struct NotificationServer::State {
    std::vector<Notified> notified;
    std::vector<unsigned> closed;
    // The last id handed out. It is raised before use, so ids start at 1 and 0 stays free to mean
    // "replaces nothing".
    unsigned next = 0;
    size_t capability_reads = 0;
    std::unique_ptr<BusPeer> peer;
};

NotificationServer::NotificationServer(std::vector<std::string> capabilities) : state_(new State) {
    // The handler keeps this plain pointer; State stays at one address and outlives the peer's
    // thread.
    State* s = state_.get();
    s->peer = std::make_unique<BusPeer>(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications", R"(<node>
          <interface name="org.freedesktop.Notifications">
            <method name="GetCapabilities"><arg type="as" direction="out"/></method>
            <method name="Notify">
              <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
              <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
              <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
            </method>
            <method name="CloseNotification"><arg type="u" direction="in"/></method>
            <method name="GetServerInformation">
              <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
              <arg type="s" direction="out"/>
            </method>
            <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
            <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
          </interface>
        </node>)",
        [s, capabilities](BusPeer& self, const std::string& method, GVariant* params) -> GVariant* {
            if (method == "GetCapabilities") {
                {
                    std::lock_guard hold(self.lock());
                    ++s->capability_reads;
                    self.changed();
                }
                GVariantBuilder caps;
                g_variant_builder_init(&caps, G_VARIANT_TYPE("as"));
                for (const auto& c : capabilities) g_variant_builder_add(&caps, "s", c.c_str());
                // Building the tuple also ends and consumes the builder, so it needs no clearing.
                return g_variant_new("(as)", &caps);
            }
            if (method == "GetServerInformation") return g_variant_new("(ssss)", "stand-in", "vyre", "1", "1.2");
            // Held to the end of the handler, so a waiting test sees either none or all of a
            // recorded call.
            std::lock_guard hold(self.lock());
            if (method == "CloseNotification") {
                guint id = 0;
                g_variant_get(params, "(u)", &id);
                s->closed.push_back(id);
                self.changed();
                return nullptr;
            }
            // GDBus refuses methods that the XML does not declare, so what is left here is Notify.
            Notified n;
            const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            GVariant* actions = nullptr;
            // Strings marked "&" are borrowed from params, while "@as" gives a new reference that
            // must be released. The two null pointers skip the hints and the timeout.
            g_variant_get(params, "(&su&s&s&s@asa{sv}i)", &app, &n.replaces, &icon, &summary, &body, &actions,
                          nullptr, nullptr);
            n.app_name = app;
            n.icon = icon;
            n.summary = summary;
            n.body = body;
            n.actions = strings(actions);
            g_variant_unref(actions);
            // A first Notify with replaces 0 gets id 1 and a second gets 2; one that replaces 1
            // keeps id 1, and the next new one gets 3.
            n.id = n.replaces ? n.replaces : ++s->next;
            // A replacement is added as an entry of its own, so nth in wait_for_notify counts
            // calls, not distinct notifications.
            s->notified.push_back(n);
            self.changed();
            return g_variant_new("(u)", n.id);
        });
}

// Resetting the peer joins its thread, after which no handler can touch the lists.
NotificationServer::~NotificationServer() { state_->peer.reset(); }

BusPeer& NotificationServer::peer() { return *state_->peer; }

std::vector<Notified> NotificationServer::notified() const {
    std::lock_guard hold(state_->peer->lock());
    return state_->notified;
}

std::vector<unsigned> NotificationServer::closed() const {
    std::lock_guard hold(state_->peer->lock());
    return state_->closed;
}

std::optional<Notified> NotificationServer::wait_for_notify(std::chrono::milliseconds timeout, size_t nth) const {
    if (!state_->peer->wait([&] { return state_->notified.size() >= nth; }, timeout)) return std::nullopt;
    std::lock_guard hold(state_->peer->lock());
    // nth counts from 1, so nth = 2 reads index 1. The lock was free between the wait and this
    // read, which does no harm because the list only grows.
    return state_->notified[nth - 1];
}

bool NotificationServer::wait_for_capability_read(std::chrono::milliseconds timeout, size_t nth) const {
    return state_->peer->wait([&] { return state_->capability_reads >= nth; }, timeout);
}

bool NotificationServer::wait_for_close(std::chrono::milliseconds timeout, size_t nth) const {
    return state_->peer->wait([&] { return state_->closed.size() >= nth; }, timeout);
}

// The id goes out as given, without a check that such a notification was ever sent.
void NotificationServer::invoke(unsigned id, const std::string& action) {
    state_->peer->emit("ActionInvoked", g_variant_new("(us)", id, action.c_str()));
}

// Only sends the signal. The list behind closed() and wait_for_close holds the program's own
// CloseNotification calls, so it does not change here.
void NotificationServer::close(unsigned id, unsigned reason) {
    state_->peer->emit("NotificationClosed", g_variant_new("(uu)", id, reason));
}

struct LauncherWatch::State {
    std::vector<LauncherUpdate> updates;
    guint subscription = 0;
    std::unique_ptr<BusPeer> peer;
};

LauncherWatch::LauncherWatch() : state_(new State) {
    State* s = state_.get();
    // With an empty name and empty XML the peer only connects, so the method given here is never
    // called.
    s->peer = std::make_unique<BusPeer>("", "/", "", [](BusPeer&, const std::string&, GVariant*) -> GVariant* { return nullptr; });
    // Subscribing on the peer's thread makes GDBus deliver the signal there. By now s->peer is
    // set, which the callback relies on.
    s->peer->on_peer_thread([s](GDBusConnection* bus) {
        s->subscription = g_dbus_connection_signal_subscribe(
            bus, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
               gpointer data) {
                auto* st = static_cast<State*>(data);
                LauncherUpdate u;
                const gchar* uri = nullptr;
                GVariantIter* props = nullptr;
                g_variant_get(params, "(&sa{sv})", &uri, &props);
                u.app_uri = uri;
                const gchar* key = nullptr;
                GVariant* value = nullptr;
                // Each turn hands over a new reference to value, released at the end of the body;
                // key is only borrowed.
                while (g_variant_iter_next(props, "{&sv}", &key, &value)) {
                    std::string k = key;
                    // A property that is absent or of another type leaves its optional empty. An
                    // update with an int64 count of 3 and nothing else gives count 3, with
                    // count_visible and urgent unset.
                    if (k == "count" && g_variant_is_of_type(value, G_VARIANT_TYPE_INT64))
                        u.count = g_variant_get_int64(value);
                    if (k == "count-visible" && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
                        u.count_visible = g_variant_get_boolean(value);
                    if (k == "urgent" && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
                        u.urgent = g_variant_get_boolean(value);
                    g_variant_unref(value);
                }
                g_variant_iter_free(props);
                std::lock_guard hold(st->peer->lock());
                st->updates.push_back(u);
                st->peer->changed();
            },
            s, nullptr);
    });
}

// The callback goes through st->peer, which reset() clears before the thread has ended, so the
// subscription is removed first.
LauncherWatch::~LauncherWatch() {
    State* s = state_.get();
    s->peer->on_peer_thread([s](GDBusConnection* bus) { g_dbus_connection_signal_unsubscribe(bus, s->subscription); });
    s->peer.reset();
}

std::vector<LauncherUpdate> LauncherWatch::updates() const {
    std::lock_guard hold(state_->peer->lock());
    return state_->updates;
}

// Looks through the whole list at each wake, including updates from before the call. The last
// match wins: with counts 1, 2 and 3 already there and an ok that wants at least 2, the result is
// 3. On timeout it is empty.
std::optional<LauncherUpdate> LauncherWatch::wait_for(const std::function<bool(const LauncherUpdate&)>& ok,
                                                      std::chrono::milliseconds timeout) const {
    std::optional<LauncherUpdate> found;
    state_->peer->wait(
        [&] {
            for (const auto& u : state_->updates)
                if (ok(u)) found = u;
            return found.has_value();
        },
        timeout);
    return found;
}

struct TrayWatcher::State {
    std::vector<std::string> registered;
    std::vector<MenuRead> menus;
    std::unique_ptr<BusPeer> peer;
};

namespace {

// Runs on the peer's thread and blocks it until the item answers or 10 seconds pass; the peer
// handles no other call meanwhile.
TrayWatcher::MenuRead read_menu(GDBusConnection* bus, const char* item) {
    TrayWatcher::MenuRead read;
    GError* error = nullptr;
    // Asks from the root item 0, at unlimited depth (-1), with an empty name list that stands for
    // all properties. A reply of another type than the one given comes back as an error.
    GVariant* reply = g_dbus_connection_call_sync(bus, item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                                  g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)),
                                                  G_VARIANT_TYPE("(u(ia{sv}av))"), G_DBUS_CALL_FLAGS_NONE, 10000,
                                                  nullptr, &error);
    if (!reply) {
        read.error = error ? error->message : "no reply";
        g_clear_error(&error);
        return read;
    }
    // The reply is a revision and the root node; the node is its id, its properties and its
    // children. Three top-level items give entries 3 and an empty menu gives 0, while a failed
    // call leaves -1.
    GVariant* root = g_variant_get_child_value(reply, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    read.entries = int(g_variant_n_children(children));
    g_variant_unref(children);
    g_variant_unref(root);
    g_variant_unref(reply);
    return read;
}

}  // namespace

TrayWatcher::TrayWatcher(bool reads_menu_at_registration) : state_(new State) {
    State* s = state_.get();
    s->peer = std::make_unique<BusPeer>(
        "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", R"(<node>
          <interface name="org.kde.StatusNotifierWatcher">
            <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
            <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
            <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
            <property name="ProtocolVersion" type="i" access="read"/>
            <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
          </interface>
        </node>)",
        [s, reads_menu_at_registration](BusPeer& self, const std::string& method, GVariant* params) -> GVariant* {
            // A host that registers gets an empty reply and is not recorded.
            if (method != "RegisterStatusNotifierItem") return nullptr;
            const gchar* name = nullptr;
            g_variant_get(params, "(&s)", &name);
            std::optional<MenuRead> menu;
            // Done before the lock is taken, as the call can last seconds and would block the
            // test's reads. The item is still waiting for its registration reply at this point, so
            // it must be able to serve GetLayout meanwhile.
            if (reads_menu_at_registration) menu = read_menu(self.connection(), name);
            std::lock_guard hold(self.lock());
            // Stored under the same lock as the name, so once wait_for_item returns, the first
            // item's menu read is there too.
            if (menu) s->menus.push_back(*menu);
            s->registered.emplace_back(name);
            self.changed();
            return nullptr;
        });
}

TrayWatcher::~TrayWatcher() { state_->peer.reset(); }

std::vector<std::string> TrayWatcher::registered() const {
    std::lock_guard hold(state_->peer->lock());
    return state_->registered;
}

std::optional<std::string> TrayWatcher::wait_for_item(std::chrono::milliseconds timeout) const {
    State* s = state_.get();
    if (!s->peer->wait([s] { return !s->registered.empty(); }, timeout)) return std::nullopt;
    std::lock_guard hold(s->peer->lock());
    return s->registered.front();
}

std::vector<TrayWatcher::MenuRead> TrayWatcher::menus_at_registration() const {
    std::lock_guard hold(state_->peer->lock());
    return state_->menus;
}

// Blocks the caller and the peer's thread for up to 10 seconds. A floating params is consumed by
// the call, the caller must unref a non-null reply, and error is left as it was on success.
GVariant* TrayWatcher::call(const std::string& item, const std::string& path, const std::string& interface,
                            const std::string& method, GVariant* params, std::string* error) const {
    GVariant* reply = nullptr;
    state_->peer->on_peer_thread([&](GDBusConnection* bus) {
        GError* e = nullptr;
        reply = g_dbus_connection_call_sync(bus, item.c_str(), path.c_str(), interface.c_str(), method.c_str(), params,
                                            nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &e);
        if (e) {
            if (error) *error = e->message;
            g_error_free(e);
        }
    });
    return reply;
}

int TrayWatcher::icon_width(const std::string& item) const {
    GVariant* pixmap = call(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                            g_variant_new("(ss)", "org.kde.StatusNotifierItem", "IconPixmap"));
    if (!pixmap) return -1;
    GVariant* images = nullptr;
    // Get wraps the property in a variant; this unwraps it into a new reference, released below.
    g_variant_get(pixmap, "(v)", &images);
    int width = 0, height = 0;
    // Only the first picture counts: sizes 22x22 and 48x48 give 22. With no pictures width keeps
    // its 0.
    if (g_variant_n_children(images) > 0) g_variant_get_child(images, 0, "(ii@ay)", &width, &height, nullptr);
    g_variant_unref(images);
    g_variant_unref(pixmap);
    return width;
}

}  // namespace vyre::test
