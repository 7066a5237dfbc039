#include "shell/view_loads.h"

#include <webkit2/webkit2.h>

#include "shell/native.h"

namespace vyre::shell {
namespace {

using Watcher = std::function<void(const LoadNews&)>;

std::string uri_of(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    return uri ? uri : "";
}

void tell(gpointer data, LoadNews news) { (*static_cast<Watcher*>(data))(news); }

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    switch (event) {
        case WEBKIT_LOAD_STARTED: return tell(data, {LoadStep::Started, uri_of(view), {}});
        case WEBKIT_LOAD_REDIRECTED: return tell(data, {LoadStep::Redirected, uri_of(view), {}});
        case WEBKIT_LOAD_COMMITTED: return tell(data, {LoadStep::Committed, uri_of(view), {}});
        case WEBKIT_LOAD_FINISHED: return tell(data, {LoadStep::Finished, uri_of(view), {}});
    }
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, gpointer data) {
    tell(data, {LoadStep::Failed, uri ? uri : "", error && error->message ? error->message : "The load failed"});
    return FALSE;
}

void on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
    tell(data, {LoadStep::TitleChanged, uri_of(view), {}});
}

void forget(gpointer data, GClosure*) { delete static_cast<Watcher*>(data); }

}  // namespace

void watch_loads(Window& window, std::function<void(const LoadNews&)> fn) {
    WebKitWebView* view = native_view(window);
    // Each handler owns a copy, freed with the handler.
    auto copy = [&] { return new Watcher(fn); };
    g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load_changed), copy(), forget, GConnectFlags(0));
    g_signal_connect_data(view, "load-failed", G_CALLBACK(on_load_failed), copy(), forget, GConnectFlags(0));
    g_signal_connect_data(view, "notify::title", G_CALLBACK(on_title), copy(), forget, GConnectFlags(0));
}

void reload_bypassing_cache(Window& window) { webkit_web_view_reload_bypass_cache(native_view(window)); }

}  // namespace vyre::shell
