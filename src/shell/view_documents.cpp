#include "shell/view_documents.h"

#include <libsoup/soup.h>

namespace vyre::shell {
namespace {

constexpr const char* kCommittedKey = "vyre-committed-document";

std::optional<std::string> header(SoupMessageHeaders* headers, const char* name) {
    const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace

void keep_committed_document(WebKitWebView* view) {
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent e, gpointer) {
                         if (e != WEBKIT_LOAD_COMMITTED) return;
                         const char* uri = webkit_web_view_get_uri(v);
                         g_object_set_data_full(G_OBJECT(v), kCommittedKey, g_strdup(uri ? uri : ""), g_free);
                     }),
                     nullptr);
}

std::optional<std::string> committed_document(WebKitWebView* view) {
    const char* uri = view ? static_cast<const char*>(g_object_get_data(G_OBJECT(view), kCommittedKey)) : nullptr;
    if (!uri || !*uri) return std::nullopt;
    return std::string(uri);
}

SchemeAsk scheme_ask(WebKitURISchemeRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    return SchemeAsk{header(headers, "Origin"), header(headers, "Referer"),
                     committed_document(webkit_uri_scheme_request_get_web_view(request))};
}

bool loads_view_document(WebKitURISchemeRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    if (header(headers, "Origin") || header(headers, "Referer")) return false;
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const char* loading = view ? webkit_web_view_get_uri(view) : nullptr;
    // An element's load asks for its own kind ("*/*", "image/…"); a document
    // load asks for HTML first.
    auto accept = header(headers, "Accept");
    return loading && g_strcmp0(loading, webkit_uri_scheme_request_get_uri(request)) == 0 && accept &&
           accept->starts_with("text/html");
}

}  // namespace vyre::shell
