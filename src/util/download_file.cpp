/*
 * Downloads a file a page asked for: checks the request, follows redirects itself one request at a
 * time, writes the body to a partial file in the download folder and moves that to its final name
 * once complete. fetch_download is the core and blocks its thread; start_fetch runs it on a
 * transfer thread and hands the result back on the main thread. For each request a HopSink
 * receives the head and body from the client, and fetch_download reads from it what to do next.
 * The user follows progress through toasts run as scripts in the DownloadPage.
 */
#include "util/download_file.h"

#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <tuple>
#include <utility>

#include "base/log.h"
#include "shell/main_thread.h"
#include "util/download_messages.h"
#include "util/download_names.h"
#include "util/download_place.h"
#include "util/transfer_threads.h"

namespace vyre::download {

using nlohmann::json;

// Takes the fields by name from a map or by position from an array. Null counts as absent, and
// only url and filename are required: an array of an address, "a.pdf", null and "X" sets the user
// agent to "X" and leaves the language empty, while an array of one value fails for want of
// `filename`.
Result<DownloadFileParams> parse_download_params(const json& params) {
    static const char* const keys[] = {"url", "filename", "language", "user_agent", "page_url"};
    auto field = [&](size_t i) -> const json* {
        if (params.is_array()) return i < params.size() ? &params[i] : nullptr;
        auto it = params.find(keys[i]);
        return it == params.end() ? nullptr : &*it;
    };
    if (!params.is_object() && !params.is_array()) return fail("expected a map or a sequence of five values");
    if (params.is_array() && params.size() > 5) return fail("expected a sequence of at most five values");
    DownloadFileParams out;
    // Same order as `keys`. The first two slots are null because url and filename are plain
    // strings, set by their own branches below.
    std::optional<std::string>* optional[] = {nullptr, nullptr, &out.language, &out.user_agent, &out.page_url};
    for (size_t i = 0; i < 5; ++i) {
        const json* v = field(i);
        bool absent = !v || v->is_null();
        if (i < 2 && absent) return fail(std::string("missing field `") + keys[i] + "`");
        if (absent) continue;
        if (!v->is_string()) return fail(std::string("invalid type for `") + keys[i] + "`, expected a string");
        if (i == 0) out.url = v->get<std::string>();
        else if (i == 1) out.filename = v->get<std::string>();
        else *optional[i] = v->get<std::string>();
    }
    return out;
}

void show_download_finished(DownloadPage& page, const std::optional<std::filesystem::path>& path,
                            const std::optional<std::string>& language) {
    if (!path) {
        page.run_script(toast_script(get_download_message_with_lang(DownloadMessage::Saved, language)));
        return;
    }
    // Remembered before the toast goes out, so the page never shows the reveal toast ahead of the
    // path it is about.
    page.remember_download(*path);
    page.run_script(reveal_toast_script(get_download_message_with_lang(DownloadMessage::SavedReveal, language)));
}

namespace {

namespace fs = std::filesystem;

// Other 3xx answers, such as 304, are not followed and end as a failed status.
bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The body's file while it is being written.
class PartialFile {
public:
    // fd_ is -1 unless the file is open, and path_ is empty unless a partial file exists. Any
    // early return thus cleans up, while a file that place has moved is left alone.
    ~PartialFile() { discard(); }

    Result<void> create(const fs::path& dir) {
        auto created = create_partial(dir);
        if (!created) return fail(created.error());
        std::tie(fd_, path_) = *created;
        return {};
    }

    Result<void> write(std::string_view data) {
        while (!data.empty()) {
            // write may take fewer bytes than given: if 4096 of 10000 are taken, the loop goes on
            // with the remaining 5904.
            ssize_t n = ::write(fd_, data.data(), data.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(std::strerror(errno));
            data.remove_prefix(static_cast<size_t>(n));
        }
        return {};
    }

    Result<void> close() {
        // Forgotten before the call, so that discard does not close the same descriptor again when
        // close reports an error.
        int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) return fail(std::strerror(errno));
        return {};
    }

    Result<fs::path> place(const fs::path& wanted) {
        auto placed = move_to_free_name(path_, wanted);
        // On failure path_ stays set, and discard can still remove the partial file.
        if (placed) path_.clear();
        return placed;
    }

    void discard() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
        if (!path_.empty()) remove_partial(std::exchange(path_, {}));
    }

private:
    int fd_ = -1;
    fs::path path_;
};

// One hop: either a redirect to follow, a refusal, or the body on disk.
class HopSink : public ResponseSink {
public:
    // Both arguments are held by reference and must outlive the sink.
    HopSink(const DownloadFileParams& params, const fs::path& dir) : params_(params), dir_(dir) {}

    // Returning false declines the body. For a redirect or an error status refusal_ stays empty,
    // and fetch_download decides from the stored head, which is why head_ is set first.
    bool on_head(const ResponseHead& head) override {
        head_ = head;
        if (is_redirect(head.status) && head.header("Location")) return false;
        if (head.status < 200 || head.status > 299) return false;
        std::optional<std::string> disposition;
        if (auto d = head.header("Content-Disposition")) disposition = header_bytes_to_string(*d);
        std::optional<std::string> type = head.header("Content-Type");
        // A type with other bytes is treated as missing when the name is chosen.
        if (type && !is_visible_ascii(*type)) type.reset();
        // Cut to what the folder takes before the body comes, not after.
        destination_ = dir_ / fit_file_name(resolve_download_filename(params_.filename, disposition, type),
                                            file_name_limit(dir_));
        if (!g_utf8_validate(destination_.c_str(), -1, nullptr)) {
            refusal_ = "Invalid output path";
            return false;
        }
        // Created only after the checks above, so redirects and error answers leave nothing on
        // disk.
        if (auto created = file_.create(dir_); !created) {
            refusal_ = "Failed to create file: " + created.error();
            save_failed_ = true;
            return false;
        }
        return true;
    }

    Result<void> on_chunk(std::string_view data) override {
        if (auto written = file_.write(data); !written) return fail("Failed to write chunk: " + written.error());
        return {};
    }

    const ResponseHead& head() const { return head_; }
    const std::optional<std::string>& refusal() const { return refusal_; }
    bool save_failed() const { return save_failed_; }
    PartialFile& file() { return file_; }
    const fs::path& destination() const { return destination_; }

private:
    const DownloadFileParams& params_;
    const fs::path& dir_;
    ResponseHead head_;
    std::optional<std::string> refusal_;
    bool save_failed_ = false;
    PartialFile file_;
    fs::path destination_;
};

}  // namespace

Result<void> download_file(const DownloadFileParams& params, const DownloadSettings& settings, DownloadPage& page) {
    page.run_script(toast_script(get_download_message_with_lang(DownloadMessage::Start, params.language)));
    return fetch_download(params, settings, page);
}

// Returns without waiting for the transfer; download_file is the form that blocks.
void start_download(DownloadFileParams params, DownloadSettings settings, std::shared_ptr<DownloadPage> page,
                    std::function<void(Result<void>)> done) {
    // Told at once: a download waits for nothing before it starts.
    page->run_script(toast_script(get_download_message_with_lang(DownloadMessage::Start, params.language)));
    start_fetch(std::move(params), std::move(settings), std::move(page), std::move(done));
}

void start_fetch(DownloadFileParams params, DownloadSettings settings, std::shared_ptr<DownloadPage> page,
                 std::function<void(Result<void>)> done) {
    // Copied out because params moves into the task, and the refusal below still needs the
    // language. For the same reason page and done are copied into the task.
    const auto language = params.language;
    std::function<void()> transfer = [params = std::move(params), settings = std::move(settings), page,
                                      done]() mutable {
        Result<void> result = fetch_download(params, settings, *page);
        // The last references to the reply and the page go with this task on
        // the main thread: the engine's objects must not be released here.
        shell::run_on_main([done = std::exchange(done, nullptr), page = std::move(page), result]() { done(result); });
    };
    // When no thread takes the task, done runs right here, before start_fetch returns, and not
    // through the main loop.
    if (transfer_threads().start(std::move(transfer))) return;
    page->run_script(toast_script(get_download_message_with_lang(DownloadMessage::Failed, language)));
    done(fail("Too many downloads at once"));
}

// Transfers are told to stop before the wait begins; otherwise `bound` would be spent on downloads
// still running normally.
bool stop_transfers(std::chrono::milliseconds bound) {
    stop_all_transfers();
    return transfer_threads().stop(bound);
}

// May run on a transfer thread, so the DownloadPage methods it calls must work off the main
// thread.
Result<void> fetch_download(const DownloadFileParams& params, const DownloadSettings& settings, DownloadPage& page) {
    auto toast = [&](DownloadMessage m) {
        page.run_script(toast_script(get_download_message_with_lang(m, params.language)));
    };
    auto failed = [&](DownloadMessage m, std::string error) -> Result<void> {
        // At exit the window goes too: nothing to tell.
        if (!transfers_stopped()) toast(m);
        return fail(std::move(error));
    };

    // Found before any request goes out: without a folder there is nothing to fetch for.
    auto dir = get_download_dir(settings.download_dir ? &*settings.download_dir : nullptr);
    if (!dir) return failed(DownloadMessage::SaveFailed, dir.error());
    auto url = Url::parse(params.url);
    if (!url) return failed(DownloadMessage::Failed, "Invalid URL: not an absolute address");
    std::optional<std::string> referrer = trusted_page_url(params.page_url, page.current_address());

    auto client = settings.client;
    if (!client) {
        auto shared = download_client_for_config(settings.proxy_url);
        if (!shared) return failed(DownloadMessage::Failed, shared.error());
        client = *shared;
    }

    // `redirects` counts those already followed. The check below fails the one after
    // kMaxRedirects, so at most kMaxRedirects + 1 requests are made.
    for (unsigned redirects = 0;; ++redirects) {
        // Inside the loop, so a redirect to another scheme is refused just as a first address is.
        if (!url->is_http()) return failed(DownloadMessage::Failed, "Downloads require an HTTP(S) URL");
        // Cookies are asked for anew with each address, so a redirect does not carry along those
        // fetched for the previous one.
        Headers headers = build_download_headers(page.cookie_header(*url), params.user_agent, referrer, *url);
        // The next hop starts from the Referer this one really sent. Once a hop sends none, later
        // hops have none to build on.
        referrer.reset();
        for (const auto& [name, value] : headers)
            if (name == "Referer" && is_visible_ascii(value)) referrer = value;

        HopSink hop(params, *dir);
        auto failure = client->get(*url, headers, hop);
        if (failure && failure->stage == FetchFailure::Stage::Request)
            return failed(DownloadMessage::Failed, failure->message);
        // Must come before the status checks: a refused head has a 2xx status but no open file,
        // and would otherwise get as far as file.close().
        if (hop.refusal())
            return hop.save_failed() ? failed(DownloadMessage::SaveFailed, *hop.refusal()) : fail(*hop.refusal());

        const ResponseHead& head = hop.head();
        if (!failure && is_redirect(head.status)) {
            if (auto location = head.header("Location")) {
                if (redirects == kMaxRedirects) return failed(DownloadMessage::Failed, "Download exceeded 10 redirects");
                if (!is_visible_ascii(*location))
                    return failed(DownloadMessage::Failed, "Invalid download redirect: the Location header is not visible ASCII");
                // Location may be relative: "c" received from /a/b leads to /a/c on the same host.
                auto next = url->resolve(*location);
                if (!next) return failed(DownloadMessage::Failed, "Invalid download redirect: not a valid address");
                url = std::move(next);
                continue;
            }
        }
        // Also catches a redirect status that came without a Location header.
        if (!failure && (head.status < 200 || head.status > 299))
            return failed(DownloadMessage::Failed, "Download failed with HTTP status " + status_text(head.status));

        PartialFile& file = hop.file();
        if (failure) {
            file.discard();
            // The Sink stage is an error from on_chunk, so the disk failed and not the network;
            // the user is told which.
            if (failure->stage == FetchFailure::Stage::Sink) return failed(DownloadMessage::SaveFailed, failure->message);
            // Told to the user too: the page's promise is not all they see.
            return failed(DownloadMessage::Failed, "Failed to get chunk: " + failure->message);
        }
        // Closed before the move, since close can still report a failed write, and a damaged file
        // must not get the final name.
        if (auto closed = file.close(); !closed) {
            file.discard();
            return failed(DownloadMessage::SaveFailed, "Failed to finish writing file: " + closed.error());
        }
        auto placed = file.place(hop.destination());
        if (!placed) {
            file.discard();
            return failed(DownloadMessage::SaveFailed, "Failed to create file: " + placed.error());
        }
        // Uses the path that place returned, not the one wanted, as the file may have landed under
        // another free name.
        show_download_finished(page, *placed, params.language);
        return {};
    }
}

}  // namespace vyre::download
