#include "support/file_manager.h"

#include <gio/gio.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vyre::test {

namespace {

constexpr const char* kInterface = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>)";

}  // namespace

struct FileManager::State {
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    std::thread thread;
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<std::vector<std::string>> shown;
    bool ready = false, failed = false;
    guint owner = 0;
    guint registration = 0;
    GDBusConnection* bus = nullptr;
};

FileManager::FileManager() : state_(new State) {
    State* s = state_;
    s->thread = std::thread([s] {
        g_main_context_push_thread_default(s->context);
        s->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
        static const GDBusInterfaceVTable vtable{
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* params,
               GDBusMethodInvocation* call, gpointer data) {
                auto* st = static_cast<State*>(data);
                if (g_str_equal(method, "ShowItems")) {
                    GVariantIter* items = nullptr;
                    const gchar* startup = nullptr;
                    g_variant_get(params, "(as&s)", &items, &startup);
                    std::vector<std::string> uris;
                    const gchar* uri = nullptr;
                    while (g_variant_iter_next(items, "&s", &uri)) uris.emplace_back(uri);
                    g_variant_iter_free(items);
                    std::lock_guard hold(st->lock);
                    st->shown.push_back(std::move(uris));
                    st->changed.notify_all();
                }
                g_dbus_method_invocation_return_value(call, nullptr);
            },
            nullptr, nullptr, {}};
        if (s->bus && node)
            s->registration = g_dbus_connection_register_object(s->bus, "/org/freedesktop/FileManager1",
                                                                node->interfaces[0], &vtable, s, nullptr, nullptr);
        if (node) g_dbus_node_info_unref(node);
        if (s->registration) {
            s->owner = g_bus_own_name_on_connection(
                s->bus, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
                [](GDBusConnection*, const gchar*, gpointer data) {
                    auto* st = static_cast<State*>(data);
                    std::lock_guard hold(st->lock);
                    st->ready = true;
                    st->changed.notify_all();
                },
                [](GDBusConnection*, const gchar*, gpointer data) {
                    auto* st = static_cast<State*>(data);
                    std::lock_guard hold(st->lock);
                    st->failed = true;
                    st->changed.notify_all();
                },
                s, nullptr);
        } else {
            std::lock_guard hold(s->lock);
            s->failed = true;
            s->changed.notify_all();
        }
        if (s->registration) g_main_loop_run(s->loop);
        if (s->owner) g_bus_unown_name(s->owner);
        if (s->registration) g_dbus_connection_unregister_object(s->bus, s->registration);
        if (s->bus) g_object_unref(s->bus);
        g_main_context_pop_thread_default(s->context);
    });
    std::unique_lock hold(s->lock);
    s->changed.wait_for(hold, std::chrono::seconds(10), [s] { return s->ready || s->failed; });
    if (!s->ready) {
        hold.unlock();
        this->~FileManager();
        throw std::runtime_error("the stand-in file manager cannot own its bus name");
    }
}

FileManager::~FileManager() {
    if (!state_) return;
    g_main_loop_quit(state_->loop);
    g_main_context_wakeup(state_->context);
    if (state_->thread.joinable()) state_->thread.join();
    g_main_loop_unref(state_->loop);
    g_main_context_unref(state_->context);
    delete state_;
    state_ = nullptr;
}

std::optional<std::vector<std::string>> FileManager::wait_for_show(std::chrono::milliseconds timeout,
                                                                    size_t nth) const {
    std::unique_lock hold(state_->lock);
    if (!state_->changed.wait_for(hold, timeout, [&] { return state_->shown.size() >= nth; })) return std::nullopt;
    return state_->shown[nth - 1];
}

}  // namespace vyre::test
