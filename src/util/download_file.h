// The download command's body: fetch an address with the page's cookies,
// user agent and referrer, follow redirects hop by hop, and write the body
// under a free name in the download directory.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "base/url.h"
#include "util/http_client.h"

namespace vyre::download {

struct DownloadFileParams {
    std::string url;
    std::string filename;
    std::optional<std::string> language;
    std::optional<std::string> user_agent;
    std::optional<std::string> page_url;
};

// Reads the object form or the five-value array form; the error names the
// field at fault.
Result<DownloadFileParams> parse_download_params(const nlohmann::json& params);

// What the body needs of the window whose page asked. Called from a worker.
class DownloadPage {
public:
    virtual ~DownloadPage() = default;
    // The web view's own address; none when it has none or does not answer.
    virtual std::optional<Url> current_address() = 0;
    // The Cookie header the web view would send to `url`.
    virtual std::optional<std::string> cookie_header(const Url& url) = 0;
    // Evaluates a toast script in the page.
    virtual void run_script(const std::string& script) = 0;
    // Records the file for the reveal command.
    virtual void remember_download(const std::filesystem::path& path) = 0;
};

struct DownloadSettings {
    std::optional<std::string> download_dir;  // none: no application state
    std::optional<std::string> proxy_url;
    // Tests hand in their own client; none: the shared one for the proxy.
    std::shared_ptr<HttpClient> client;
};

inline constexpr unsigned kMaxRedirects = 10;

// Blocks until the download has ended; an error text on failure. Shows the
// start toast first.
Result<void> download_file(const DownloadFileParams& params, const DownloadSettings& settings, DownloadPage& page);

// The same without the start toast.
Result<void> fetch_download(const DownloadFileParams& params, const DownloadSettings& settings, DownloadPage& page);

// The download command: the start toast at once, then the transfer on a
// thread of its own. `done` gets the result on the main thread, and all it
// holds (the page's reply among it) is released there too.
void start_download(DownloadFileParams params, DownloadSettings settings, std::shared_ptr<DownloadPage> page,
                    std::function<void(Result<void>)> done);
// The same without the start toast.
void start_fetch(DownloadFileParams params, DownloadSettings settings, std::shared_ptr<DownloadPage> page,
                 std::function<void(Result<void>)> done);

// At exit: ends every transfer, removing its file, and waits at most
// `bound` for them; whether all ended. Nothing starts after.
bool stop_transfers(std::chrono::milliseconds bound);

// Toasts the saved file with its reveal action and records it.
void show_download_finished(DownloadPage& page, const std::optional<std::filesystem::path>& path,
                            const std::optional<std::string>& language);

}  // namespace vyre::download
