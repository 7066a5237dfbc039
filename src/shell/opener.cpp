#include <gio/gio.h>

#include "shell/plugins.h"
#include "shell/url.h"

namespace vyre::shell {

namespace {

Result<void> launch_default(const std::string& uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::string message = error->message;
        g_error_free(error);
        return fail(message);
    }
    return {};
}

std::string file_uri(const std::filesystem::path& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri ? uri : "";
    g_free(uri);
    return text;
}

}  // namespace

bool OpenerPlugin::may_open(std::string_view text) {
    auto url = Url::parse(text);
    if (!url) return false;
    const std::string& s = url->scheme();
    return s == "http" || s == "https" || s == "mailto" || s == "tel";
}

Result<void> OpenerPlugin::open_url(std::string_view url) {
    if (!may_open(url)) return fail("Not allowed to open this address");
    return launch_default(std::string(url));
}

namespace {

struct PendingReveal {
    std::filesystem::path path;
    std::function<void(Result<void>)> done;
};

// Without a file manager on the bus, the file's folder is the next best thing.
void reveal_folder(PendingReveal* p) {
    p->done(launch_default(file_uri(p->path.parent_path())));
    delete p;
}

void on_shown(GObject* source, GAsyncResult* result, gpointer data) {
    auto* p = static_cast<PendingReveal*>(data);
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!answer) {
        g_error_free(error);
        return reveal_folder(p);
    }
    g_variant_unref(answer);
    p->done({});
    delete p;
}

}  // namespace

void OpenerPlugin::reveal_item(const std::filesystem::path& path, std::function<void(Result<void>)> done) {
    auto* pending = new PendingReveal{path, std::move(done)};
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return reveal_folder(pending);
    std::string uri = file_uri(path);
    const gchar* items[] = {uri.c_str(), nullptr};
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_shown, pending);
    g_object_unref(bus);
}

}  // namespace vyre::shell
