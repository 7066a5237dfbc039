// Answers the app scheme's requests from the context's asset source; the
// files are read on a worker so that a slow disk never stalls the window.
#include <webkit2/webkit2.h>

#include <algorithm>
#include <memory>

#include "shell/app.h"
#include "shell/main_thread.h"
#include "shell/native.h"
#include "shell/view_documents.h"

namespace vyre::shell {
namespace {

// Hits and misses both end here, so that each request is answered exactly once; without an asset
// the answer is an empty text/plain body with status 404.
void finish(WebKitURISchemeRequest* request, const std::optional<Asset>& asset) {
    static const Asset kNotFound{"", "text/plain"};
    const Asset& answer = asset ? *asset : kNotFound;
    // Copies the bytes, so the response does not depend on how long `asset` lives.
    GBytes* bytes = g_bytes_new(answer.bytes.data(), answer.bytes.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, answer.bytes.size());
    webkit_uri_scheme_response_set_content_type(response, answer.mime_type.c_str());
    // The type alone reaches the engine, not the page's view of the headers.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", answer.mime_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes them
    webkit_uri_scheme_response_set_status(response, asset ? 200 : 404, asset ? nullptr : "Not Found");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

// The handler gets a bare pointer to `app`, with no destroy callback, so the application must
// outlive the requests of this context.
void AppEngine::serve_app_pages(App& app, WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(
        context, std::string(kLocalScheme).c_str(),
        +[](WebKitURISchemeRequest* request, gpointer self) {
            auto* app = static_cast<App*>(self);
            // Shared with the worker, which never touches `app`: the source stays alive until the
            // read is done.
            std::shared_ptr<const AssetSource> assets = app->context_.assets;
            auto path = app_request_path(webkit_uri_scheme_request_get_uri(request));
            // An address that only resembles the app origin is answered as a missing page, just
            // like a context without assets.
            if (!assets || !path) return finish(request, std::nullopt);
            WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
            const auto& windows = app->windows();
            // The asking view must belong to a window the application lists at this moment; any
            // other view of the same context fails this test.
            bool ours = std::ranges::any_of(windows, [&](Window* w) { return native_view(*w) == view; });
            if (!may_serve_app_page(ours, loads_view_document(request), scheme_ask(request)))
                return finish(request, std::nullopt);
            // Keeps the request alive while the worker reads; the matching unref follows finish()
            // on the main thread. The path is copied as well, since it points into the request's
            // own address text.
            g_object_ref(request);
            run_blocking([request, assets, path = std::string(*path)] {
                auto asset = assets->get(path);
                // WebKit objects belong to the main thread, so the worker only fetches the asset
                // and hands it back.
                run_on_main([request, asset = std::move(asset)] {
                    finish(request, asset);
                    g_object_unref(request);
                });
            });
        },
        &app, nullptr);
}

}  // namespace vyre::shell
