// Hands the engine's own downloads to the application's download hook.
#include "shell/app.h"

#include "base/log.h"
#include "shell/native.h"

namespace vyre::shell {
namespace {

struct Tracked {
    DownloadHook* hook;
    std::uint64_t id;
    std::string label;
    bool cancelled = false;
    bool failed = false;
};

std::string url_of(WebKitDownload* download) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer data) {
    auto* t = static_cast<Tracked*>(data);
    auto destination = t->hook->requested(DownloadRequested{t->id, t->label, url_of(download), suggested ? suggested : ""});
    gchar* uri = destination ? g_filename_to_uri(destination->c_str(), nullptr, nullptr) : nullptr;
    if (!uri) {
        t->cancelled = true;
        webkit_download_cancel(download);
        return TRUE;
    }
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
}

void on_failed(WebKitDownload*, GError*, gpointer data) { static_cast<Tracked*>(data)->failed = true; }

// The response's length, when it is the length of what is saved: a coded
// body (gzip) is saved decoded.
std::optional<std::uint64_t> expected_length(WebKitDownload* download) {
    WebKitURIResponse* response = webkit_download_get_response(download);
    if (!response) return std::nullopt;
    guint64 length = webkit_uri_response_get_content_length(response);
    if (length == 0) return std::nullopt;
    if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
        const char* coding = soup_message_headers_get_one(headers, "Content-Encoding");
        if (coding && g_ascii_strcasecmp(coding, "identity") != 0) return std::nullopt;
    }
    return length;
}

void on_finished(WebKitDownload* download, gpointer data) {
    auto* t = static_cast<Tracked*>(data);
    if (t->cancelled) return;
    std::optional<std::filesystem::path> path;
    if (const char* uri = webkit_download_get_destination(download)) {
        if (gchar* file = g_filename_from_uri(uri, nullptr, nullptr)) {
            path = file;
            g_free(file);
        }
    }
    t->hook->ended(DownloadEnded{t->id, t->label, url_of(download), path, !t->failed,
                                 webkit_download_get_received_data_length(download), expected_length(download)});
}

}  // namespace

void App::download_started(WebKitDownload* download) {
    if (!download_hook_.requested || !download_hook_.ended) return;
    static std::uint64_t next_id = 0;
    std::string label;
    if (WebKitWebView* view = webkit_download_get_web_view(download))
        for (auto& w : windows_)
            if (native_view(*w) == view) label = w->label();
    auto* tracked = new Tracked{&download_hook_, ++next_id, label};
    // The record lives as long as the download object.
    g_object_set_data_full(G_OBJECT(download), "vyre-download", tracked,
                           [](gpointer p) { delete static_cast<Tracked*>(p); });
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), tracked);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), tracked);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), tracked);
}

}  // namespace vyre::shell
