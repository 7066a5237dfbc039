/*
 * Runs one D-Bus participant on a thread of its own, with a private connection, main context and
 * main loop. The constructor starts the thread and blocks until that thread reports ready or
 * failed. From then on GDBus hands incoming calls to on_call, which parks them or passes them to
 * the test's method. Test threads reach the connection through on_peer_thread. Flags, held calls
 * and whatever the method records share lock_, and changed_ wakes the constructor and wait().
 */
#include "support/bus_peer.h"

#include <stdexcept>

namespace vyre::test {

namespace {

struct Served {
    BusPeer* peer;
    BusPeer::Method method;
    // Takes the call when the peer holds calls.
    std::function<bool(GDBusMethodInvocation*)> hold;
};

void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* params,
             GDBusMethodInvocation* call, gpointer data) {
    auto* served = static_cast<Served*>(data);
    // The hold check releases lock_ before it returns, so the method below may take the peer's
    // lock itself.
    if (served->hold(call)) return;
    // A nullptr from the method is sent as an empty reply, which suits methods without out
    // arguments.
    g_dbus_method_invocation_return_value(call, served->method(*served->peer, method, params));
}

// A connection of the peer's own, not the process's shared one, so that
// leaving the bus takes only this peer away.
GDBusConnection* own_connection() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address) return nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    // Closing this connection, as leave() does, must not end the whole test process.
    if (bus) g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

}  // namespace

BusPeer::BusPeer(std::string name, std::string path, std::string interface_xml, Method method)
    : name_(std::move(name)), path_(std::move(path)) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this, xml = std::move(interface_xml), method = std::move(method)] {
        // GDBus delivers calls, name callbacks and signals to the context that is the thread's
        // default when they are set up, so this comes before the connection is made.
        g_main_context_push_thread_default(context_);
        bus_ = own_connection();
        GDBusNodeInfo* node = xml.empty() ? nullptr : g_dbus_node_info_new_for_xml(xml.c_str(), nullptr);
        auto* served = new Served{this, method, [this](GDBusMethodInvocation* call) {
                                      std::lock_guard hold(lock_);
                                      if (!holding_) return false;
                                      held_.push_back(G_DBUS_METHOD_INVOCATION(g_object_ref(call)));
                                      changed_.notify_all();
                                      return true;
                                  }};
        static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
        guint registration = 0, owner = 0;
        if (bus_ && node) {
            interface_ = node->interfaces[0]->name;
            // The object is registered before the name is requested, so a caller that reacts to
            // the name appearing already finds it.
            registration = g_dbus_connection_register_object(bus_, path_.c_str(), node->interfaces[0], &vtable,
                                                             served, nullptr, nullptr);
        }
        if (node) g_dbus_node_info_unref(node);
        auto settle = [this](bool ok) {
            std::lock_guard hold(lock_);
            (ok ? ready_ : failed_) = true;
            changed_.notify_all();
        };
        // XML that was given but could not be parsed or registered is a failure; empty XML is not,
        // it just serves nothing.
        if (!bus_ || (!xml.empty() && !registration)) {
            settle(false);
        } else if (name_.empty()) {
            settle(true);
        } else {
            owner = g_bus_own_name_on_connection(
                bus_, name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                [](GDBusConnection*, const gchar*, gpointer self) {
                    auto* peer = static_cast<BusPeer*>(self);
                    std::lock_guard hold(peer->lock_);
                    peer->ready_ = true;
                    peer->changed_.notify_all();
                },
                [](GDBusConnection*, const gchar*, gpointer self) {
                    auto* peer = static_cast<BusPeer*>(self);
                    std::lock_guard hold(peer->lock_);
                    // A name that another connection already holds is reported here as lost, which
                    // makes the constructor throw.
                    peer->failed_ = true;
                    peer->changed_.notify_all();
                },
                this, nullptr);
        }
        // Name callbacks need the running loop, so only settle(false) can have set failed_ by now.
        // A refused name therefore leaves the loop running until the constructor quits it.
        if (!failed_) g_main_loop_run(loop_);
        if (owner) g_bus_unown_name(owner);
        if (registration) g_dbus_connection_unregister_object(bus_, registration);
        // The loop has stopped and the object is unregistered, so no further call can reach
        // served.
        delete served;
        for (GDBusMethodInvocation* call : held_) g_object_unref(call);
        held_.clear();
        if (bus_) {
            g_dbus_connection_close_sync(bus_, nullptr, nullptr);
            g_object_unref(bus_);
        }
        g_main_context_pop_thread_default(context_);
    });
    std::unique_lock hold(lock_);
    changed_.wait_for(hold, std::chrono::seconds(10), [this] { return ready_ || failed_; });
    if (!ready_) {
        // The thread may need lock_ to finish, so it is released before the join. The destructor
        // does not run when a constructor throws, hence the full cleanup here.
        hold.unlock();
        g_main_loop_quit(loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
        throw std::runtime_error("the stand-in for " + name_ + " cannot start on the session bus");
    }
}

BusPeer::~BusPeer() {
    g_main_loop_quit(loop_);
    g_main_context_wakeup(context_);
    // The thread uses the loop and the context until its end, so both are released only after the
    // join.
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

// From another thread, fn is queued on the peer's loop; on the peer's own thread it runs at once,
// so the wait below finds done already set. The caller must not hold lock(), since a handler
// waiting for it would keep the loop from reaching fn.
void BusPeer::on_peer_thread(const std::function<void(GDBusConnection*)>& fn) {
    std::mutex done_lock;
    std::condition_variable done_cv;
    bool done = false;
    struct Job {
        const std::function<void(GDBusConnection*)>* fn;
        GDBusConnection* bus;
        std::mutex* lock;
        std::condition_variable* cv;
        bool* done;
    } job{&fn, bus_, &done_lock, &done_cv, &done};
    g_main_context_invoke(
        context_,
        [](gpointer data) -> gboolean {
            auto* j = static_cast<Job*>(data);
            (*j->fn)(j->bus);
            // Notifying under the lock keeps the caller from returning, and destroying these stack
            // objects, before notify_all is finished.
            std::lock_guard hold(*j->lock);
            *j->done = true;
            j->cv->notify_all();
            return G_SOURCE_REMOVE;
        },
        &job);
    std::unique_lock hold(done_lock);
    done_cv.wait(hold, [&] { return done; });
}

void BusPeer::emit(const std::string& signal, GVariant* params) {
    g_variant_ref_sink(params);
    on_peer_thread([&](GDBusConnection* bus) {
        g_dbus_connection_emit_signal(bus, nullptr, path_.c_str(), interface_.c_str(), signal.c_str(), params,
                                      nullptr);
        // Flushing means the signal has been written out by the time emit returns.
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    });
    g_variant_unref(params);
}

bool BusPeer::wait(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    std::unique_lock hold(lock_);
    // done is tested before the first sleep, so a state reached earlier returns true at once; on
    // timeout the result is done's last value.
    return changed_.wait_for(hold, timeout, done);
}

// Takes no lock itself: the state must be changed under lock() first, or a waiter could miss the
// change between its test and its sleep.
void BusPeer::changed() { changed_.notify_all(); }

void BusPeer::hold_calls() {
    std::lock_guard hold(lock_);
    holding_ = true;
}

// Takes lock_, which is not recursive, so it cannot be called from a wait() predicate.
size_t BusPeer::held() {
    std::lock_guard hold(lock_);
    return held_.size();
}

void BusPeer::leave() {
    // The thread and its loop go on, so the peer is still destroyed as usual; closing a second
    // time there only gives an error that is ignored.
    on_peer_thread([](GDBusConnection* bus) { g_dbus_connection_close_sync(bus, nullptr, nullptr); });
}

}  // namespace vyre::test
