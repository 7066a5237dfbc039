/*
 * Answers requests on the extension scheme from files on disk. WebKit calls `answer` for each
 * request; it parses the address, asks the ExtensionFolders callback which folder may serve the
 * asker, resolves the path in that folder and sends the whole file from memory. Each step that
 * fails ends in the same 404 through `refuse`, so the reply does not tell a missing file from one
 * withheld.
 */
#include "shell/extension_scheme.h"

#include <libsoup/soup.h>

#include "base/served_files.h"
#include "base/url.h"
#include "shell/extension_view.h"
#include "shell/native.h"
#include "shell/view_documents.h"

namespace vyre::shell {
namespace {

// A 404 with no body: not one byte of what the path may have named.
void refuse(WebKitURISchemeRequest* request) {
    GInputStream* empty = g_memory_input_stream_new();
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(empty, 0);
    webkit_uri_scheme_response_set_status(response, 404, "Not Found");
    webkit_uri_scheme_response_set_content_type(response, "text/plain");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(empty);
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
    auto* folders = static_cast<std::shared_ptr<ExtensionFolders>*>(data);
    auto url = Url::parse(webkit_uri_scheme_request_get_uri(request));
    if (!url) return refuse(request);
    ExtensionFileRequest asked{url->host(), url->path(), extension_view_id(webkit_uri_scheme_request_get_web_view(request)),
                               scheme_ask(request)};
    // `data` is a heap-held shared_ptr to the callback, hence two dereferences. The function is
    // read anew at each request, so it may be set after registration; until then every request
    // gets a 404.
    std::optional<std::filesystem::path> root = **folders ? (**folders)(asked) : std::nullopt;
    if (!root) return refuse(request);
    auto file = resolve_served_file(*root, url->path());
    if (!file) return refuse(request);
    gchar* bytes = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(file->c_str(), &bytes, &size, nullptr)) return refuse(request);
    // The stream takes over `bytes` and frees them with g_free.
    GInputStream* stream = g_memory_input_stream_new_from_data(bytes, static_cast<gssize>(size), g_free);
    std::string type(mime_type_for(*file));
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    // Scripts read the type from the headers, which WebKit leaves empty.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    // The response takes over `headers`, so they are not released here.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace

// The context owns the heap copy of the pointer and deletes it through the destroy callback.
void register_extension_scheme(WebKitWebContext* context, std::shared_ptr<ExtensionFolders> folders) {
    webkit_web_context_register_uri_scheme(
        context, kExtensionScheme, answer, new std::shared_ptr<ExtensionFolders>(std::move(folders)),
        +[](gpointer data) { delete static_cast<std::shared_ptr<ExtensionFolders>*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Marked secure, so https pages can load these files without mixed-content blocking;
    // CORS-enabled, so cross-origin requests to the scheme are possible.
    webkit_security_manager_register_uri_scheme_as_secure(security, kExtensionScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kExtensionScheme);
}

}  // namespace vyre::shell
