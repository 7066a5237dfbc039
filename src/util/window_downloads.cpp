/*
 * Ties downloads to the application's windows. Downloads asked for by a page or an extension go to
 * start_download() with a WindowPage, which supplies cookies and the page's address and shows
 * toasts. The engine's own downloads pass through a hook instead: its first callback picks a
 * partial file and a destination, its second moves the finished file into place or removes it. The
 * two callbacks share a map keyed by the download's id.
 */
#include "util/window_downloads.h"

#include <glib.h>

#include <chrono>
#include <map>
#include <mutex>

#include "base/log.h"
#include "base/text.h"
#include "shell/cookies.h"
#include "shell/main_thread.h"
#include "util/download_messages.h"
#include "util/download_names.h"
#include "util/download_place.h"
#include "util/engine_outcome.h"

namespace vyre::download {
namespace {

using namespace std::chrono_literals;

// Cookies for a named host were already matched by the store and are only joined. For a host that
// is an address the list holds all the store's cookies, so they are filtered here against the
// address and the current time.
std::optional<std::string> cookie_header_from(const std::vector<shell::Cookie>& cookies, const Url& url) {
    std::vector<CookieRecord> records;
    for (const auto& c : cookies) records.push_back({c.name, c.value, c.domain, c.path, c.secure, c.expires});
    if (!is_ip_host(url.host())) return join_cookies(records);
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // With a clock set before 1970 no expiry can be judged, so no cookies are sent.
    if (now.count() < 0) return std::nullopt;
    return ip_host_cookie_header(records, url, now.count());
}

// The calling window, reached by label so that a window closed meanwhile is
// simply not there. Made on the main thread; its calls from a transfer
// thread touch the application only there.
class WindowPage : public DownloadPage {
public:
    WindowPage(shell::App& app, std::string label)
        : app_(app), label_(std::move(label)), last_(app.state<LastDownloadPath>()) {}

    std::optional<Url> current_address() override {
        // There is no address when the setup is not registered or its function was left empty;
        // calling an empty std::function would throw.
        auto setup = app_.state<WindowDownloadSetup>();
        return setup && setup->page_address ? setup->page_address(app_, label_) : std::nullopt;
    }

    std::optional<std::string> cookie_header(const Url& url) override {
        using Cookies = std::optional<std::vector<shell::Cookie>>;
        // A host that is an address gets the store's cookies filtered here:
        // the store matches such hosts loosely.
        bool ip = is_ip_host(url.host());
        // By value: after the time limit the query may still run, this page gone.
        auto cookies = shell::ask_main_async<Cookies>(
            [&app = app_, label = label_, url, ip](std::function<void(Cookies)> answer) {
                shell::Window* w = app.window(label);
                // Answered even without a window, so that the waiting thread goes on at once
                // instead of sitting out the 5 seconds.
                if (!w) return answer(std::nullopt);
                ip ? shell::all_cookies(*w, answer) : shell::cookies_for_url(*w, url.text(), answer);
            },
            5s);
        // Two levels: the outer optional is empty when the wait brought no answer, the inner one
        // when the window was gone.
        if (!cookies || !*cookies) return std::nullopt;
        return cookie_header_from(**cookies, url);
    }

    void run_script(const std::string& script) override {
        // Label and script are captured by value, since this page may be gone before the main
        // thread gets to the closure.
        shell::run_on_main([&app = app_, label = label_, script] {
            if (shell::Window* w = app.window(label)) w->evaluate_script(script);
            else log("Failed to show toast: the window is gone");
        });
    }

    void remember_download(const std::filesystem::path& path) override {
        // Null when the application keeps no such state; the path is then not recorded.
        if (!last_) return;
        std::lock_guard hold(last_->mutex);
        last_->path = path;
    }

private:
    shell::App& app_;
    std::string label_;
    std::shared_ptr<LastDownloadPath> last_;
};

// The window's page that also keeps where the file went.
class SavingPage : public WindowPage {
public:
    using WindowPage::WindowPage;
    // Runs as part of the download, while saved() is called from its completion callback; the lock
    // lets the two be on different threads.
    void remember_download(const std::filesystem::path& path) override {
        WindowPage::remember_download(path);
        std::lock_guard hold(lock_);
        saved_ = path;
    }
    std::optional<std::filesystem::path> saved() {
        std::lock_guard hold(lock_);
        return saved_;
    }

private:
    std::mutex lock_;
    std::optional<std::filesystem::path> saved_;
};

std::optional<std::string> configured_download_dir(shell::App& app) {
    auto setup = app.state<WindowDownloadSetup>();
    if (!setup) return std::nullopt;
    return setup->download_dir;
}

// The name the engine's download gets before the free-name rule.
std::string engine_download_name(const shell::DownloadRequested& event) {
    auto url = Url::parse(event.url);
    std::string_view last;
    if (url) {
        std::string_view path = url->path();
        auto slash = path.rfind('/');
        last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    }
    // A data: address is all content: the engine's name made of its tail
    // would be the content's words, not a name.
    bool data = url && url->scheme() == "data";
    if (data && event.proposed_name == percent_decode(last)) return "download";
    // Only the last part of a proposed name counts: "../x.txt" gives "x.txt".
    if (!event.proposed_name.empty()) return std::filesystem::path(event.proposed_name).filename().string();
    if (!data && !last.empty()) return std::string(last);
    return "download";
}

// Where each engine download is being written and where it goes after.
struct EngineDownloads {
    struct Entry {
        std::filesystem::path partial, destination;
    };
    std::mutex lock;
    std::map<std::uint64_t, Entry> pending;
};

// The window told of an engine download: its own, else the main window.
std::string told_window(shell::App& app, const std::string& label) {
    if (app.window(label)) return label;
    // Without a setup the closed window's label comes back, so callers must still check that the
    // window exists.
    auto setup = app.state<WindowDownloadSetup>();
    return setup ? setup->main_label : label;
}

DownloadSettings settings_of(shell::App& app) {
    DownloadSettings settings;
    settings.download_dir = configured_download_dir(app);
    if (auto setup = app.state<WindowDownloadSetup>()) settings.proxy_url = setup->proxy_url;
    return settings;
}

}  // namespace

// The page is shared because the download goes on after this function has returned. `reply` is
// copied into the callback for the same reason.
void start_download_command(shell::App& app, const std::string& label, DownloadFileParams params,
                            const shell::Reply& reply) {
    start_download(std::move(params), settings_of(app), std::make_shared<WindowPage>(app, label),
                   [reply](Result<void> done) { done ? reply.resolve() : reply.reject(done.error()); });
}

void start_extension_download(shell::App& app, DownloadFileParams params,
                              std::function<void(Result<std::filesystem::path>)> done) {
    auto setup = app.state<WindowDownloadSetup>();
    auto page = std::make_shared<SavingPage>(app, setup ? setup->main_label : std::string());
    // The callback holds the page too, so that the path it recorded can still be read once the
    // download has ended.
    start_download(std::move(params), settings_of(app), page, [page, done = std::move(done)](Result<void> ended) {
        if (!ended) return done(fail(ended.error()));
        auto saved = page->saved();
        // A download that ended well without calling remember_download() has no path to give, and
        // is reported as a failure.
        if (!saved) return done(fail("the download was saved nowhere"));
        done(std::move(*saved));
    });
}

void sweep_stale_partials(shell::App& app) {
    auto configured = configured_download_dir(app);
    auto dir = resolve_download_dir(configured ? &*configured : nullptr);
    if (!dir) return;
    // Off the main thread: the folder may sit on a slow disk or a network.
    shell::run_blocking([dir = *dir] { remove_stale_partials(dir, std::chrono::system_clock::now()); });
}

shell::DownloadHook engine_download_hook(shell::App& app) {
    // Owned by both callbacks together, so the map lives as long as either of them. `app` is held
    // by reference and must outlive the hook.
    auto downloads = std::make_shared<EngineDownloads>();
    shell::DownloadHook hook;
    hook.stall_limit = kStallLimit;
    hook.requested = [&app, downloads](const shell::DownloadRequested& event) -> std::optional<std::filesystem::path> {
        if (fetch_instead_of_engine(event)) {
            // As the engine would, but for the start toast: the engine's own
            // downloads have none.
            DownloadFileParams params{event.url, engine_download_name(event), std::nullopt, event.user_agent,
                                      event.page_url};
            start_fetch(std::move(params), settings_of(app),
                        std::make_shared<WindowPage>(app, told_window(app, event.label)),
                        [](Result<void> done) {
                            if (!done) log("Download failed: " + done.error());
                        });
            // The engine gets no path and no entry is made: the file is now the download client's,
            // which picks its own place for it.
            return std::nullopt;
        }
        auto setting = configured_download_dir(app);
        auto dir = get_download_dir(setting ? &*setting : nullptr);
        if (!dir) {
            log("Failed to resolve download dir: " + dir.error());
            if (app.window(event.label))
                WindowPage(app, event.label)
                    .run_script(toast_script(get_download_message_with_lang(DownloadMessage::SaveFailed, std::nullopt)));
            return std::nullopt;
        }
        std::filesystem::path joined =
            *dir / fit_file_name(sanitize_download_filename(engine_download_name(event)), file_name_limit(*dir));
        // Checked before an entry is made, so a refused name leaves nothing in the map.
        if (!g_utf8_validate(joined.c_str(), -1, nullptr)) {
            log("Download destination is not valid UTF-8");
            return std::nullopt;
        }
        // The engine writes to the partial path, so a download that breaks off never appears under
        // the final name.
        EngineDownloads::Entry entry{partial_path(*dir), check_file_or_append(joined)};
        std::lock_guard hold(downloads->lock);
        // Stored before the path is returned, so that the ended callback finds it. The id is the
        // key because two downloads may have the same address and name.
        downloads->pending[event.id] = entry;
        return entry.partial;
    };
    hook.ended = [&app, downloads](const shell::DownloadEnded& event) {
        // The entry is copied out and erased under the lock, and the file work is done after it: a
        // slow move then does not hold up the requests of other downloads.
        std::optional<EngineDownloads::Entry> entry;
        {
            std::lock_guard hold(downloads->lock);
            if (auto it = downloads->pending.find(event.id); it != downloads->pending.end()) {
                entry = it->second;
                downloads->pending.erase(it);
            }
        }
        std::string label = told_window(app, event.label);
        // Looked up once for the toasts below; run_script() on a missing window would only log a
        // failure.
        bool has_window = app.window(label) != nullptr;
        WindowPage page(app, label);
        auto toast = [&](DownloadMessage m) {
            if (has_window) page.run_script(toast_script(get_download_message_with_lang(m, std::nullopt)));
        };
        EngineOutcome outcome = engine_outcome(event);
        if (!outcome.complete) {
            if (!outcome.problem.empty())
                log("Download" + (entry ? " of " + entry->destination.string() : std::string()) + " " +
                    outcome.problem);
            // An incomplete file is removed whether or not there is anything to tell. The log text
            // and the toast are independent: either may be missing.
            if (entry) remove_partial(entry->partial);
            if (outcome.toast) toast(*outcome.toast);
            return;
        }
        // Without an entry the engine's own path is the one shown; with one it is replaced by the
        // name the move ended up with.
        std::optional<std::filesystem::path> saved = event.path;
        if (entry) {
            // The destination was chosen when the download began and may be taken by now: two
            // downloads of report.pdf running together can both have been given that name, as
            // neither file exists until it is moved. The result of the move is therefore used from
            // here on, not `destination`.
            auto placed = move_to_free_name(entry->partial, entry->destination);
            if (!placed) {
                log("Failed to save download " + entry->destination.string() + ": " + placed.error());
                remove_partial(entry->partial);
                return toast(DownloadMessage::SaveFailed);
            }
            saved = *placed;
        }
        if (has_window) show_download_finished(page, saved, std::nullopt);
    };
    return hook;
}

}  // namespace vyre::download
