/*
 * Shows desktop notifications through libnotify, whose calls can block, so a worker thread makes
 * them while the plugin object stays on the main thread. Requests go to the worker as posted jobs,
 * and results, clicks and closes come back through `run_on_main`. The server's capabilities are
 * learned twice over: once by the job `start` posts, and again through a bus-name watch whenever
 * another server takes the name. Main-thread replies reach the plugin through a weak pointer to
 * `self_`, which is nulled at shutdown. Shutdown has a fixed order: stop the watch, null `self_`,
 * then end the worker.
 */
#include <libnotify/notify.h>

#include "shell/plugins.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "base/log.h"
#include "shell/main_thread.h"

namespace vyre::shell {

namespace {

// Serves both as the bus name to look for and as the interface name of the `GetCapabilities` call.
constexpr const char* kServerName = "org.freedesktop.Notifications";

// A null list is GLib's empty list, so it gives false.
bool has_capability(GList* caps, const char* name) {
    for (GList* l = caps; l; l = l->next)
        if (g_strcmp0(static_cast<const char*>(l->data), name) == 0) return true;
    return false;
}

// Whether a notification server runs or can be started: asking libnotify
// without one only makes it complain on standard error.
bool server_on_bus() {
    // Blocks on the bus, which is why the worker runs it and not the main thread.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    // Each question waits at most 2000 ms. An error or a timeout gives null, which the callers
    // below count as "not found".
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
    // A server that is not running still counts if the bus can start it on demand.
    if (!found) {
        if (GVariant* names = ask("ListActivatableNames", nullptr)) {
            const gchar** list = nullptr;
            // `^a&s` allocates only the array; the strings still belong to `names`. So the array
            // alone is freed, and `names` must outlive the loop.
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

// Every libnotify call runs here, on a thread with its main context of its
// own: libnotify's calls wait for the server, and its signals (a close, a
// click) come back on this thread. Jobs run in the order they are posted.
struct NotificationPlugin::Worker {
    struct Shown {
        Worker* owner;
        std::string key;
        NotifyNotification* notification;
        std::function<void()> on_click;  // run on the main thread
        std::function<void(bool)> on_closed;  // there too
    };

    // Made before the thread starts, so jobs can be posted at once: they wait in the context until
    // the loop runs.
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    std::thread thread;
    std::mutex lock;
    std::condition_variable ended_signal;
    // Guarded by `lock`, and set as the thread's last step, so that `finish` can wait with a time
    // limit, which a plain join cannot do.
    bool ended = false;
    // The worker's own: what libnotify was told and what the server can.
    bool initialized = false, markup = false, actions = false;
    // Owns each `Shown` from its first show until it is closed or released. Only the worker thread
    // touches the map, so it has no lock.
    std::map<std::string, Shown*> shown;

    Worker() {
        // Started in the body and not in an initialiser: the thread uses members declared after
        // `thread`, and these must exist first.
        thread = std::thread([this] {
            // GDBus delivers signals and replies to the context that is the thread's default when
            // they are asked for, so this comes before any libnotify call.
            g_main_context_push_thread_default(context);
            g_main_loop_run(loop);
            // The notifications first: they let go of libnotify's connection,
            // which is gone once it is uninitialised.
            release();
            if (initialized) notify_uninit();
            // What GDBus frees of the server's proxy it frees from this
            // context, after the proxy has gone.
            while (g_main_context_iteration(context, FALSE)) {
            }
            g_main_context_pop_thread_default(context);
            std::lock_guard hold(lock);
            ended = true;
            ended_signal.notify_all();
        });
    }
    // Run only after `finish` has returned true. Before that the thread may still use the loop and
    // the context, and destroying a joinable `std::thread` ends the process.
    ~Worker() {
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    void post(std::function<void()> job) {
        // The caller does not own this context, so the job is queued and not run in place. The
        // heap copy of the job is deleted by the last callback, when its source is destroyed.
        g_main_context_invoke_full(
            context, G_PRIORITY_DEFAULT,
            +[](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(job)),
            +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    // After the jobs posted before; false when they do not end within
    // `limit` (a server that hangs), and the thread is left to the exit.
    bool finish(std::chrono::milliseconds limit) {
        // Quitting is itself a job: it comes after the work already queued, and it cannot be lost
        // by arriving before the loop has begun to run.
        post([this] { g_main_loop_quit(loop); });
        std::unique_lock hold(lock);
        // The predicate also covers a thread that ended before the wait began, whose signal nobody
        // was there to hear.
        if (!ended_signal.wait_for(hold, limit, [this] { return ended; })) {
            thread.detach();
            return false;
        }
        hold.unlock();
        thread.join();
        return true;
    }

    // Entries whose "closed" signal has already come are no longer in the map; their idle source
    // frees them, so nothing is freed twice.
    void release() {
        for (auto& [key, s] : shown) {
            g_object_unref(s->notification);
            delete s;
        }
        shown.clear();
    }

    // Runs on the worker. A key already on display has its notification updated in place; a new
    // key gets its own object and signal handler.
    Result<void> show(const std::string& key, const std::string& title, const std::string& body,
                      std::function<void()> on_click, Extras extras) {
        if (!initialized) return fail("no notification server");
        // A server that reads markup must not read the page's.
        gchar* text = markup ? g_markup_escape_text(body.c_str(), -1) : g_strdup(body.c_str());
        // `[]` inserts a null pointer for a new key, which the else branch fills through this
        // reference.
        Shown*& s = shown[key];
        if (s) {
            notify_notification_update(s->notification, title.c_str(), text, nullptr);
            // The "default" action is added again below, so the old one has to go first.
            notify_notification_clear_actions(s->notification);
        } else {
            s = new Shown{this, key, notify_notification_new(title.c_str(), text, nullptr), {}, {}};
            g_signal_connect(s->notification, "closed", G_CALLBACK(+[](NotifyNotification*, gpointer data) {
                                 auto* gone = static_cast<Shown*>(data);
                                 // Acts only if the key still leads to this very object. A second
                                 // "closed" signal finds nothing and returns, so the freeing below
                                 // is scheduled once.
                                 auto it = gone->owner->shown.find(gone->key);
                                 if (it == gone->owner->shown.end() || it->second != gone) return;
                                 gone->owner->shown.erase(it);
                                 if (gone->on_closed) {
                                     // 2: the user dismissed it.
                                     bool by_user = notify_notification_get_closed_reason(gone->notification) == 2;
                                     // The callback is copied because `gone` may be deleted on
                                     // this thread before the main thread gets to run it.
                                     run_on_main([told = gone->on_closed, by_user] { told(by_user); });
                                 }
                                 // Not from inside the object's own signal.
                                 GSource* later = g_idle_source_new();
                                 g_source_set_callback(
                                     later,
                                     +[](gpointer p) -> gboolean {
                                         auto* done = static_cast<Shown*>(p);
                                         g_object_unref(done->notification);
                                         delete done;
                                         return G_SOURCE_REMOVE;
                                     },
                                     gone, nullptr);
                                 // Attached to the worker's context: with the default one, the
                                 // main thread would free an object that belongs to this thread.
                                 g_source_attach(later, gone->owner->context);
                                 g_source_unref(later);
                             }),
                             s);
        }
        g_free(text);
        if (!extras.source.empty()) notify_notification_set_app_name(s->notification, extras.source.c_str());
        // Set on updates too, so a click or a close always reports to the callbacks of the latest
        // show for this key.
        s->on_click = std::move(on_click);
        s->on_closed = std::move(extras.on_closed);
        // Without the "actions" capability no action is added, and `on_click` is then never
        // called.
        if (actions)
            notify_notification_add_action(
                s->notification, "default", "Open",
                +[](NotifyNotification*, char*, gpointer data) {
                    auto* chosen = static_cast<Shown*>(data);
                    if (chosen->on_click) run_on_main(chosen->on_click);
                },
                s, nullptr);
        GError* error = nullptr;
        // A refusal is returned as a failure but leaves the entry in the map, so the next show
        // with this key updates the same object.
        if (!notify_notification_show(s->notification, &error)) {
            std::string message = error ? error->message : "the server refused it";
            if (error) g_error_free(error);
            return fail(message);
        }
        return {};
    }
};

struct NotificationPlugin::Bus {
    // Zero means that no watch is set.
    guint watch = 0;
    // One cancellable shared by all capability reads, made at the first of them, so a single
    // cancel reaches every read under way.
    GCancellable* reads = nullptr;
    static void read_capabilities(NotificationPlugin& self, GDBusConnection* bus, const std::string& owner);
};

// `self_` points to a pointer to the plugin. Late replies hold it weakly and check twice: that the
// holder still exists, and that the pointer in it is not null.
NotificationPlugin::NotificationPlugin()
    : bus_(std::make_unique<Bus>()), self_(std::make_shared<NotificationPlugin*>(this)) {}

NotificationPlugin::~NotificationPlugin() {
    stop_watching();
    *self_ = nullptr;
    // When `finish` fails, the detached thread still uses the Worker, so ownership is given up and
    // the object is left alive until the process ends.
    if (worker_ && !worker_->finish(std::chrono::seconds(1))) (void)worker_.release();
}

// May be called repeatedly: `exiting` and the destructor both do so, and the fields are reset to
// keep the second call from unwatching or unreferencing again.
void NotificationPlugin::stop_watching() {
    if (bus_->watch) g_bus_unwatch_name(bus_->watch);
    bus_->watch = 0;
    if (bus_->reads) {
        g_cancellable_cancel(bus_->reads);
        g_object_unref(bus_->reads);
    }
    bus_->reads = nullptr;
}

void NotificationPlugin::Bus::read_capabilities(NotificationPlugin& self, GDBusConnection* bus,
                                                const std::string& owner) {
    // Recorded before the call goes out, as the answer is checked against it. If ":1.5" gives way
    // to ":1.9" meanwhile, the answer from ":1.5" no longer matches and is dropped.
    self.owner_ = owner;
    GCancellable*& reads = self.bus_->reads;
    if (!reads) reads = g_cancellable_new();
    g_dbus_connection_call(
        bus, owner.c_str(), "/org/freedesktop/Notifications", kServerName, "GetCapabilities", nullptr,
        G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, reads,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes the request back from the C callback, so every return below frees it.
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
            if (read->owner == plugin->owner_ && plugin->worker_) {
                GVariantIter* caps = nullptr;
                g_variant_get(reply, "(as)", &caps);
                bool actions = false, markup = false;
                const gchar* cap = nullptr;
                // `&s` borrows each string from `reply`, which is therefore released only after
                // the loop.
                while (g_variant_iter_next(caps, "&s", &cap)) {
                    actions = actions || g_strcmp0(cap, "actions") == 0;
                    markup = markup || g_strcmp0(cap, "body-markup") == 0;
                }
                g_variant_iter_free(caps);
                plugin->actions_ = actions;
                plugin->started_ = true;
                Worker* worker = plugin->worker_.get();
                // The flags in the worker belong to its thread, so they are set by a job. The raw
                // pointer holds because a Worker is destroyed only once its thread has been
                // joined.
                worker->post([worker, app = plugin->app_name_, actions, markup] {
                    // libnotify is initialised once; a later server only replaces the two flags.
                    if (!worker->initialized) worker->initialized = notify_init(app.c_str());
                    worker->actions = actions;
                    worker->markup = markup;
                });
            }
            g_variant_unref(reply);
        },
        new CapabilityRead{&self, owner});
}

void NotificationPlugin::watch_server() {
    if (bus_->watch) return;
    bus_->watch = g_bus_watch_name(
        G_BUS_TYPE_SESSION, kServerName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        +[](GDBusConnection* bus, const gchar*, const gchar* owner, gpointer data) {
            auto* plugin = static_cast<NotificationPlugin*>(data);
            // A repeated report of the same owner is skipped. The vanished handler clears
            // `owner_`, so the next server to appear is read.
            if (owner && plugin->owner_ != owner) Bus::read_capabilities(*plugin, bus, owner);
        },
        +[](GDBusConnection*, const gchar*, gpointer data) { static_cast<NotificationPlugin*>(data)->owner_.clear(); },
        this, nullptr);
}

void NotificationPlugin::start(const std::string& app_name) {
    if (worker_) return;
    app_name_ = app_name;
    worker_ = std::make_unique<Worker>();
    // While this is set, `show` queues its job behind the start job instead of failing at once.
    start_pending_ = true;
    // A server that comes later, or another in its place, is read anew.
    watch_server();
    Worker* worker = worker_.get();
    worker->post([worker, app_name, self = std::weak_ptr(self_)] {
        bool ok = server_on_bus() && notify_init(app_name.c_str());
        GList* caps = ok ? notify_get_server_caps() : nullptr;
        // No capabilities counts as no usable server, so the initialisation made just above is
        // undone.
        if (ok && !caps) notify_uninit();
        ok = ok && caps;
        // The name's watch may have read a server already: what it found stays.
        if (ok && !worker->initialized) {
            worker->actions = has_capability(caps, "actions");
            worker->markup = has_capability(caps, "body-markup");
        }
        worker->initialized = worker->initialized || ok;
        g_list_free_full(caps, g_free);
        // `actions` is copied here, on the worker, so that the main thread never reads the
        // worker's own fields.
        run_on_main([self, ok, actions = worker->actions] {
            auto alive = self.lock();
            NotificationPlugin* plugin = alive ? *alive : nullptr;
            if (!plugin) return;
            plugin->start_pending_ = false;
            // If `started_` is already set, a capability read got there first and its `actions_`
            // stands.
            if (ok && !plugin->started_) plugin->actions_ = actions;
            plugin->started_ = plugin->started_ || ok;
        });
    });
}

void NotificationPlugin::show(const std::string& key, const std::string& title, const std::string& body,
                              std::function<void()> on_click, std::function<void(Result<void>)> done,
                              Extras extras) {
    // Known to have none: at once. Else in turn, after what came before.
    if (!worker_ || (!started_ && !start_pending_)) return done(fail("no notification server"));
    // The lambda is `mutable` so that the callbacks can be moved out of its captures.
    worker_->post([worker = worker_.get(), key, title, body, on_click = std::move(on_click), done = std::move(done),
                   extras = std::move(extras), self = std::weak_ptr(self_)]() mutable {
        Result<void> shown = worker->show(key, title, body, std::move(on_click), std::move(extras));
        run_on_main([self, done = std::move(done), shown = std::move(shown)] {
            auto alive = self.lock();
            // `done` is dropped, not called, when the plugin has gone in the meantime.
            if (alive && *alive) done(shown);
        });
    });
}

void NotificationPlugin::withdraw(const std::string& key) {
    if (!worker_) return;
    worker_->post([worker = worker_.get(), key] {
        auto it = worker->shown.find(key);
        // The entry stays in the map here; the "closed" handler removes it. An unknown key does
        // nothing.
        if (it != worker->shown.end()) notify_notification_close(it->second->notification, nullptr);
    });
}

void NotificationPlugin::exiting(App&) {
    stop_watching();
    *self_ = nullptr;
    // A server that hangs gets a second; the exit does not wait for it longer.
    if (worker_ && !worker_->finish(std::chrono::seconds(1))) (void)worker_.release();
    // Already null if the worker was released above. With no worker, later `show` calls fail at
    // once and `withdraw` does nothing.
    worker_.reset();
    started_ = false;
}

}  // namespace vyre::shell
