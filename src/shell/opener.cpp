/*
 * Opens addresses in the user's default programs and shows files in the file manager. `open_url`
 * lets a few schemes through, strips attachment fields from mail links and launches the rest.
 * `reveal_item` asks the file manager over the session bus and falls back to opening the parent
 * folder; either way its `done` is called once.
 */
#include <gio/gio.h>

#include <algorithm>

#include "base/log.h"
#include "base/text.h"
#include "base/url.h"
#include "shell/plugins.h"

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

// Gives an empty string when GLib cannot convert the path, as with a relative one.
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

// Drops the fields of a mailto query that name a file to attach:
// "mailto:x?subject=Hi&Attach=/f&cc=y" becomes "mailto:x?subject=Hi&cc=y". Other addresses come
// back unchanged.
std::string OpenerPlugin::handed_on(std::string_view url) {
    std::string text(url);
    auto parsed = Url::parse(text);
    const std::size_t query = text.find('?');
    if (!parsed || parsed->scheme() != "mailto" || query == std::string::npos) return text;
    const std::size_t end = std::min(text.find('#', query), text.size());
    std::string kept;
    // `<=` lets an empty query run once with an empty field, which is skipped. The last field sets
    // `amp` to `end`, so `at` passes it and the loop stops.
    for (std::size_t at = query + 1; at <= end;) {
        std::size_t amp = std::min(text.find('&', at), end);
        std::string_view field(text.data() + at, amp - at);
        std::string_view raw = field.substr(0, field.find('='));
        // Compared in decoded form, so "%61ttach" is recognised as "attach". What is kept is the
        // raw field, with its escapes untouched.
        gchar* name = g_uri_unescape_segment(raw.data(), raw.data() + raw.size(), nullptr);
        std::string lower = name ? ascii_lower(name) : "attach";  // a name that does not decode goes too
        g_free(name);
        if (!field.empty() && lower != "attach" && lower != "attachment")
            kept.append(kept.empty() ? "" : "&").append(field);
        at = amp + 1;
    }
    // The "?" goes too when no field is left; a fragment from "#" on is kept.
    return text.substr(0, query) + (kept.empty() ? "" : "?" + kept) + text.substr(end);
}

Result<void> OpenerPlugin::open_url(std::string_view url) {
    if (!may_open(url)) return fail("Not allowed to open this address");
    return launch_default(handed_on(url));
}

namespace {

// Lives on the heap across the bus call. Whichever of `reveal_folder` and `on_shown` calls `done`
// also deletes it.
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
        // A file manager that went away or hangs: the folder still opens.
        log("The file manager did not show " + p->path.string() + ": " + error->message);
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
    // On this path `done` runs before `reveal_item` returns.
    if (!bus) return reveal_folder(pending);
    std::string uri = file_uri(path);
    const gchar* items[] = {uri.c_str(), nullptr};
    // After 5000 ms without an answer the call fails, and `on_shown` opens the folder instead.
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_shown, pending);
    // The pending call keeps its own reference to the connection.
    g_object_unref(bus);
}

}  // namespace vyre::shell
