// The HTTP client of native downloads, over libcurl. It never follows a
// redirect and never adds a Referer: the download command walks redirects
// itself, so that every hop gets its own cookies and referrer.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/url.h"
#include "util/download_headers.h"
#include "util/download_proxy.h"

namespace vyre::download {

// How each request picks its proxy.
struct ProxyPolicy {
    enum class Kind { Direct, Fixed, Environment, System };
    Kind kind = Kind::Direct;
    std::string fixed;    // Fixed: the normalised proxy address
    SystemProxy system;   // System: the desktop's settings, read once
};

// A download that gets no data for this long is given up, whichever way
// it runs.
inline constexpr std::chrono::seconds kStallLimit{60};

struct ClientOptions {
    std::chrono::seconds connect_timeout{30};
    // A transfer slower than one byte a second for this long is given up.
    std::chrono::seconds stall_timeout = kStallLimit;
};

struct ResponseHead {
    long status = 0;
    Headers headers;  // as received; values are raw bytes
    // The first header of that name, case ignored.
    std::optional<std::string> header(std::string_view name) const;
};

// Receives one response. The head comes once; chunks follow in order.
class ResponseSink {
public:
    virtual ~ResponseSink() = default;
    // False ends the transfer before its body.
    virtual bool on_head(const ResponseHead& head) = 0;
    virtual Result<void> on_chunk(std::string_view data) = 0;
};

struct FetchFailure {
    enum class Stage {
        Request,  // no response head: connection, TLS, proxy
        Body,     // the body broke off
        Sink,     // the sink refused a chunk
    };
    Stage stage;
    std::string message;
};

class HttpClient {
public:
    explicit HttpClient(ProxyPolicy proxy, ClientOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // One GET without a body. Safe to call from several threads at once.
    std::optional<FetchFailure> get(const Url& url, const Headers& headers, ResponseSink& sink);

    const ProxyPolicy& proxy() const { return proxy_; }

private:
    void* take_handle();
    void give_back(void* handle);

    ProxyPolicy proxy_;
    ClientOptions options_;
    std::mutex lock_;
    std::vector<void*> idle_;  // easy handles keep their connections for reuse
};

// At exit: every transfer, running or to come, ends at once with a failure.
void stop_all_transfers();
bool transfers_stopped();

// The text of a failed transfer (libcurl's code, the status a proxy gave
// to CONNECT, libcurl's own message). Through a proxy only the kind of
// failure, never libcurl's message: it quotes the proxy's address and
// credentials, and the text reaches pages and logs.
std::string transfer_failure_text(int curl_code, bool via_proxy, long proxy_status, std::string_view curl_text);

// One shared client per proxy setting, kept for the life of the process.
Result<std::shared_ptr<HttpClient>> download_client_for_proxy(const std::optional<std::string>& proxy);
// As above; a proxy that cannot be used is logged and left out.
Result<std::shared_ptr<HttpClient>> download_client_for_config(const std::optional<std::string>& proxy);

}  // namespace vyre::download
