// Hands the engine's own downloads to the application's download hook.
#include "shell/app.h"

#include <glib/gstdio.h>

#include <unordered_set>

#include "base/log.h"
#include "shell/native.h"

namespace vyre::shell {

// The downloads that have not ended yet, so that the exit can stop them.
struct EngineDownloads {
    // Each entry stands for one reference taken in download_started, which on_finished releases
    // when it erases the entry.
    std::unordered_set<WebKitDownload*> running;
    bool stopping = false;
    guint stop_timer = 0;             // until the wait for stopped downloads ends
    std::function<void()> then_exit;  // set while the exit waits for them
};

namespace {

// How long the exit waits for stopped downloads to clear up their files.
constexpr guint kStopMilliseconds = 1000;

// One download's state, hung on the WebKitDownload under "vyre-download" and passed to its signal
// handlers. on_failed only notes the failure here; on_finished, which WebKit emits after a failure
// as well as a success, makes the report.
struct Tracked {
    Tracked(DownloadHook* h, EngineDownloads* d, std::uint64_t i, std::string l)
        : hook(h), downloads(d), id(i), label(std::move(l)), watch(h->stall_limit, StallWatch::Clock::now()) {}

    DownloadHook* hook;
    EngineDownloads* downloads;
    std::uint64_t id;
    std::string label;
    StallWatch watch;
    guint stall_timer = 0;
    // Why the program itself cancelled. These are set before webkit_download_cancel, because the
    // cancel can run on_failed and on_finished at once: `cancelled` suppresses the report,
    // `stalled` and `stopped` name its failure.
    bool cancelled = false;
    bool stalled = false;
    bool stopped = false;
    bool reported = false;
    std::optional<DownloadFailure> failure;
    std::string error;

    ~Tracked() {
        if (stall_timer) g_source_remove(stall_timer);
    }
};

std::string url_of(WebKitDownload* download) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

std::optional<std::filesystem::path> destination_of(WebKitDownload* download) {
    const char* uri = webkit_download_get_destination(download);
    gchar* file = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
    if (!file) return std::nullopt;
    std::filesystem::path path = file;
    g_free(file);
    return path;
}

void watch_for_stall(WebKitDownload* download, Tracked* t);

// Runs at the deadline computed when the timer was set. Data since then only moved `last_data_`,
// so the check may find time left and set a new timer. With a limit of 30 seconds and data last
// seen at second 20, the check at second 30 finds 10 seconds gone and waits until second 50.
gboolean on_stall_check(gpointer data) {
    auto* download = static_cast<WebKitDownload*>(data);
    auto* t = static_cast<Tracked*>(g_object_get_data(G_OBJECT(download), "vyre-download"));
    // This source ends with the return below, so its id must not stay for ~Tracked or on_finished
    // to remove.
    t->stall_timer = 0;
    if (!t->watch.stalled(StallWatch::Clock::now())) {
        watch_for_stall(download, t);
        return G_SOURCE_REMOVE;
    }
    t->stalled = true;
    webkit_download_cancel(download);
    return G_SOURCE_REMOVE;
}

void watch_for_stall(WebKitDownload* download, Tracked* t) {
    auto deadline = t->watch.deadline();
    if (!deadline) return;
    // Rounded up so the timer does not fire before the deadline: 12.3 ms waits 13. A deadline
    // already past gives a negative count, raised to 0 because the cast to guint would turn it
    // into a very long wait.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - StallWatch::Clock::now());
    t->stall_timer = g_timeout_add(static_cast<guint>(std::max<std::int64_t>(wait.count(), 0)), on_stall_check, download);
}

void on_received_data(WebKitDownload*, guint64, gpointer data) {
    static_cast<Tracked*>(data)->watch.data(StallWatch::Clock::now());
}

// Asks the hook for a path once WebKit has the response, so the event can carry its encoding and
// the name suggested. TRUE tells WebKit the destination is settled, also after a cancel.
gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer data) {
    auto* t = static_cast<Tracked*>(data);
    DownloadRequested event;
    event.id = t->id;
    event.label = t->label;
    event.url = url_of(download);
    event.proposed_name = suggested ? suggested : "";
    event.method = "GET";
    if (WebKitURIRequest* request = webkit_download_get_request(download))
        if (const char* method = webkit_uri_request_get_http_method(request)) event.method = method;
    if (WebKitURIResponse* response = webkit_download_get_response(download))
        if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response))
            event.chunked = soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CHUNKED;
    if (WebKitWebView* view = webkit_download_get_web_view(download)) {
        if (const char* agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(view)))
            event.user_agent = agent;
        if (const char* page = webkit_web_view_get_uri(view)) event.page_url = page;
    }
    auto destination = t->hook->requested(event);
    gchar* uri = destination ? g_filename_to_uri(destination->c_str(), nullptr, nullptr) : nullptr;
    // None from the hook and a path that makes no URI, such as a relative one, end alike:
    // cancelled, with no call to `ended`.
    if (!uri) {
        t->cancelled = true;
        webkit_download_cancel(download);
        return TRUE;
    }
    // A file already at the destination makes the download fail instead of being replaced.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
    auto* t = static_cast<Tracked*>(data);
    t->error = error->message;
    // The program's own cancels come first: WebKit reports them as a cancelled download, which
    // would otherwise fall through to Other.
    if (t->stopped) t->failure = DownloadFailure::Stopped;
    else if (t->stalled) t->failure = DownloadFailure::Stalled;
    else if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION))
        t->failure = DownloadFailure::Destination;
    else if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK))
        t->failure = DownloadFailure::Network;
    else t->failure = DownloadFailure::Other;
}

// The response's length, when it is the length of what is saved: a coded
// body (gzip) is saved decoded.
std::optional<std::uint64_t> expected_length(WebKitDownload* download) {
    WebKitURIResponse* response = webkit_download_get_response(download);
    if (!response) return std::nullopt;
    guint64 length = webkit_uri_response_get_content_length(response);
    // 0 is WebKit's answer for an unknown length, so an empty body gives none too.
    if (length == 0) return std::nullopt;
    if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
        const char* coding = soup_message_headers_get_one(headers, "Content-Encoding");
        if (coding && g_ascii_strcasecmp(coding, "identity") != 0) return std::nullopt;
    }
    return length;
}

// The flag is raised before the hook runs, so a download reported when the stop time is up is not
// reported again if `finished` still comes.
void report_end(WebKitDownload* download, Tracked* t) {
    if (t->cancelled || t->reported) return;
    t->reported = true;
    t->hook->ended(DownloadEnded{t->id, t->label, url_of(download), destination_of(download), t->failure, t->error,
                                 webkit_download_get_received_data_length(download), expected_length(download)});
}

// Reached from the timer and from the idle call in on_finished, whichever is first. Both fields
// are emptied before use, so the timer is removed once and `then_exit` runs once.
void continue_exit(EngineDownloads& downloads) {
    if (downloads.stop_timer) g_source_remove(std::exchange(downloads.stop_timer, 0));
    if (auto then = std::exchange(downloads.then_exit, nullptr)) then();
}

gboolean on_stop_time_up(gpointer data) {
    auto& downloads = *static_cast<EngineDownloads*>(data);
    downloads.stop_timer = 0;
    // The engine removes a cancelled download's files itself; what it has
    // not removed by now goes here, the engine's own file beside ours too.
    for (WebKitDownload* d : downloads.running) {
        if (auto destination = destination_of(d)) g_unlink((destination->string() + ".wkdownload").c_str());
        auto* t = static_cast<Tracked*>(g_object_get_data(G_OBJECT(d), "vyre-download"));
        // on_failed may not have run for these, so the reason is set here.
        t->failure = DownloadFailure::Stopped;
        report_end(d, t);
    }
    downloads.running.clear();  // the program ends: their references with it
    continue_exit(downloads);
    return G_SOURCE_REMOVE;
}

void on_finished(WebKitDownload* download, gpointer data) {
    auto* t = static_cast<Tracked*>(data);
    if (t->stall_timer) g_source_remove(std::exchange(t->stall_timer, 0));
    report_end(download, t);
    EngineDownloads& downloads = *t->downloads;
    // on_stop_time_up may have emptied the set already; then there is no reference to release
    // here.
    if (downloads.running.erase(download)) g_object_unref(download);
    // Not inside the download's signal: the exit destroys its web view.
    if (downloads.stopping && downloads.running.empty())
        g_idle_add_full(
            G_PRIORITY_HIGH,
            [](gpointer data) -> gboolean {
                continue_exit(*static_cast<EngineDownloads*>(data));
                return G_SOURCE_REMOVE;
            },
            &downloads, nullptr);
}

}  // namespace

void AppEngine::download_started(App& app, WebKitDownload* download) {
    // Without both hooks the download is left to WebKit's own handling, untracked.
    if (!app.download_hook_.requested || !app.download_hook_.ended) return;
    if (!app.downloads_) app.downloads_ = std::make_shared<EngineDownloads>();
    static std::uint64_t next_id = 0;
    std::string label;
    if (WebKitWebView* view = webkit_download_get_web_view(download))
        for (auto& w : app.windows_)
            if (native_view(*w) == view) label = w->label();
    auto* tracked = new Tracked(&app.download_hook_, app.downloads_.get(), ++next_id, label);
    // The record lives as long as the download object.
    g_object_set_data_full(G_OBJECT(download), "vyre-download", tracked,
                           [](gpointer p) { delete static_cast<Tracked*>(p); });
    app.downloads_->running.insert(download);
    g_object_ref(download);
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), tracked);
    g_signal_connect(download, "received-data", G_CALLBACK(on_received_data), tracked);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), tracked);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), tracked);
    // The limit runs from the start, so a server that never sends a byte is given up too.
    watch_for_stall(download, tracked);
}

// Cancels what runs and gives it kStopMilliseconds to clear up. `stopped` is set before each
// cancel so that on_failed reads it; a second call does nothing.
void App::stop_downloads() {
    if (!downloads_ || downloads_->stopping) return;
    EngineDownloads& downloads = *downloads_;
    downloads.stopping = true;
    if (downloads.running.empty()) return;
    downloads.stop_timer = g_timeout_add(kStopMilliseconds, on_stop_time_up, &downloads);
    // A copy: a cancel may end a download at once.
    std::vector<WebKitDownload*> running(downloads.running.begin(), downloads.running.end());
    for (WebKitDownload* d : running) {
        static_cast<Tracked*>(g_object_get_data(G_OBJECT(d), "vyre-download"))->stopped = true;
        webkit_download_cancel(d);
    }
}

// Needs stop_downloads first when something runs: without `stopping` and its timer, nothing would
// run `then`. With nothing running, `then` is called before this returns.
void App::when_downloads_stopped(std::function<void()> then) {
    if (!downloads_ || downloads_->running.empty()) return then();
    downloads_->then_exit = std::move(then);
}

}  // namespace vyre::shell
