/*
 * Runs GET requests over libcurl and hands the response head and body to the caller's sink. For
 * each request get() borrows an easy handle from the client's pool, picks a proxy, and lets the
 * static callbacks of a Transfer on its own stack record what happened; that record, more than
 * curl's code, decides the result. A stop flag and a set of open sockets are shared by all clients
 * of the process, so that stop_all_transfers() reaches each running transfer. The functions at the
 * end build clients and share them by proxy setting.
 */
#include "util/http_client.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <set>

#include "base/log.h"
#include "base/text.h"
#include "util/curl_library.h"

namespace vyre::download {
namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// Goes from false to true once and is not set back here. stop_all_transfers() sets it under the
// socket lock; get() and on_progress() read it without the lock, hence the atomic.
std::atomic<bool> stopping{false};

// The sockets of all transfers, so that the exit can wake a transfer that
// waits for data. A socket leaves the set only as it is closed, under the
// lock: a descriptor in it is always one of ours.
struct Sockets {
    std::mutex lock;
    std::set<curl_socket_t> open;
};
Sockets& sockets() {
    static auto* s = new Sockets;  // transfers may outlive main()
    return *s;
}

curl_socket_t open_socket(void*, curlsocktype, curl_sockaddr* address) {
    curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd == CURL_SOCKET_BAD) return fd;
    std::lock_guard hold(sockets().lock);
    // Checked under the same lock that stop_all_transfers() holds: a socket is either in the set
    // before the stop goes through it, or sees the flag here and is closed. Without the lock one
    // could slip in between and never be woken.
    if (stopping) {
        ::close(fd);
        return CURL_SOCKET_BAD;
    }
    sockets().open.insert(fd);
    return fd;
}

int close_socket(void*, curl_socket_t fd) {
    std::lock_guard hold(sockets().lock);
    sockets().open.erase(fd);
    return ::close(fd);
}

// A nonzero return makes libcurl abort the transfer. This also ends one that has no socket in the
// set yet, such as while a host name is being resolved.
int on_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return stopping ? 1 : 0; }

// What one transfer has seen so far; curl's callbacks write here.
struct Transfer {
    Transfer(const CurlLibrary& l, CURL* c, ResponseSink& s) : lib(l), curl(c), sink(s) {}
    const CurlLibrary& lib;
    CURL* curl;
    ResponseSink& sink;
    ResponseHead head;
    bool head_done = false;
    bool stopped = false;  // the sink wanted no body
    std::optional<std::string> sink_error;

    // libcurl calls this once per complete header line, the status line and the closing blank line
    // included. Returning anything but the line's length aborts the transfer.
    static size_t on_header(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            t->head = {};  // a new head: after an interim 1xx
            return line.size();
        }
        if (line == "\r\n" || line == "\n") {
            long status = 0;
            t->lib.easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
            // The sink is not told of an interim answer. After a 103 and then a 200, the status
            // line of the 200 clears the headers of the 103, and the sink gets one head.
            if (status >= 100 && status < 200) return line.size();
            t->head.status = status;
            t->head_done = true;
            if (!t->sink.on_head(t->head)) {
                t->stopped = true;
                // Zero is short of the line's length, so curl ends with an error code. get() looks
                // at `stopped` before that code and reports no failure.
                return 0;
            }
            return line.size();
        }
        auto colon = line.find(':');
        if (colon != std::string_view::npos)
            t->head.headers.emplace_back(trim_ascii(line.substr(0, colon)), trim_ascii(line.substr(colon + 1)));
        return line.size();
    }

    static size_t on_body(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        if (t->stopped) return 0;
        auto written = t->sink.on_chunk(std::string_view(data, size * count));
        if (!written) {
            // The sink's own text is kept, since curl would only report a generic write error.
            t->sink_error = written.error();
            return CURL_WRITEFUNC_ERROR;
        }
        return size * count;
    }
};

// The proxy for one request; the empty text means a direct connection.
Result<std::string> proxy_for(const ProxyPolicy& policy, const Url& url) {
    switch (policy.kind) {
        case ProxyPolicy::Kind::Fixed: return policy.fixed;
        case ProxyPolicy::Kind::Environment: {
            // No variable names a proxy for this scheme: the request goes direct.
            auto named = environment_proxy_for(url.scheme(), environment);
            if (!named) return std::string();
            // Decided here rather than by libcurl, so that a failure is known
            // to be the proxy's or the server's.
            if (auto list = environment_no_proxy(environment); list && no_proxy_bypasses(*list, url))
                return std::string();
            // An error handed back here makes get() fail at the Request stage; it does not fall
            // back to a direct connection.
            return environment_proxy_address(*named);
        }
        case ProxyPolicy::Kind::System: return select_system_proxy(policy.system, url).value_or("");
        case ProxyPolicy::Kind::Direct: break;
    }
    return std::string();
}

// libcurl's text for `rc`; loaded, as every failed transfer has.
std::string code_text(CURLcode rc) {
    const CurlLibrary* lib = curl_library();
    return lib ? lib->easy_strerror(rc) : "libcurl error " + std::to_string(static_cast<int>(rc));
}

}  // namespace

// The sockets are shut down, not closed: libcurl still owns them and closes them itself through
// close_socket(), which waits for this lock. The shutdown wakes a transfer blocked on its socket
// at once, and the flag then keeps new sockets and new requests from starting.
void stop_all_transfers() {
    std::lock_guard hold(sockets().lock);
    stopping = true;
    for (curl_socket_t fd : sockets().open) ::shutdown(fd, SHUT_RDWR);
}

bool transfers_stopped() { return stopping; }

std::string transfer_failure_text(int code, bool via_proxy, long proxy_status, std::string_view curl_text) {
    const auto rc = static_cast<CURLcode>(code);
    if (!via_proxy) return curl_text.empty() ? code_text(rc) : std::string(curl_text);
    // libcurl's own texts quote the proxy's address, and with it any user
    // name and password written there: only the kind of failure is told.
    if (proxy_status == 407) return "the proxy asks for a user name and password";
    // The status comes before curl's code because it says more. A 403 to CONNECT gives the text
    // with "HTTP status 403"; with 200 the tunnel stood, and with 0 there was no answer to a
    // CONNECT, so in both cases the code below decides.
    if (proxy_status >= 300) return "the proxy refused the download (HTTP status " + std::to_string(proxy_status) + ")";
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    // With a proxy in use the host being connected to is the proxy, so a failed connection is its
    // failure and not the server's.
    case CURLE_COULDNT_CONNECT:
        return "the proxy could not be reached";
    case CURLE_PROXY:
        return "the proxy refused the download";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return "the proxy address is not valid";
    default:
        // A fixed text of libcurl's, never one with the addresses in it.
        return "through the proxy: " + code_text(rc);
    }
}

std::optional<std::string> ResponseHead::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (ascii_iequals(key, name)) return value;
    return std::nullopt;
}

HttpClient::HttpClient(ProxyPolicy proxy, ClientOptions options) : proxy_(std::move(proxy)), options_(options) {}

// No get() may still be running here: a handle on loan is not in idle_, and would be given back to
// a client that is gone.
HttpClient::~HttpClient() {
    // A handle exists only once the library is loaded.
    if (const CurlLibrary* lib = idle_.empty() ? nullptr : curl_library())
        for (void* h : idle_) lib->easy_cleanup(static_cast<CURL*>(h));
}

// Takes the handle given back last, whose kept connections are the most likely to be open still.
// While it is out of idle_ one thread has it alone, as libcurl requires of an easy handle.
void* HttpClient::take_handle() {
    {
        std::lock_guard hold(lock_);
        if (!idle_.empty()) {
            void* h = idle_.back();
            idle_.pop_back();
            return h;
        }
    }
    const CurlLibrary* lib = curl_library();
    return lib ? lib->easy_init() : nullptr;
}

void HttpClient::give_back(void* handle) {
    std::lock_guard hold(lock_);
    idle_.push_back(handle);
}

std::optional<FetchFailure> HttpClient::get(const Url& url, const Headers& headers, ResponseSink& sink) {
    if (stopping) return FetchFailure{FetchFailure::Stage::Request, "the program quits"};
    std::string unloaded;
    const CurlLibrary* lib = curl_library(&unloaded);
    if (!lib) return FetchFailure{FetchFailure::Stage::Request, unloaded};
    auto* curl = static_cast<CURL*>(take_handle());
    if (!curl) return FetchFailure{FetchFailure::Stage::Request, "cannot start a transfer"};
    lib->easy_reset(curl);  // options go, kept connections stay

    char error[CURL_ERROR_SIZE] = "";
    Transfer transfer(*lib, curl, sink);
    curl_slist* list = nullptr;
    // An empty value is written as "Name;", libcurl's form for sending a header without content;
    // "Name:" would tell it to leave the header out.
    for (const auto& [name, value] : headers)
        list = lib->slist_append(list, (value.empty() ? name + ";" : name + ": " + value).c_str());

    auto proxy = proxy_for(proxy_, url);
    if (!proxy) {
        give_back(curl);
        lib->slist_free_all(list);
        return FetchFailure{FetchFailure::Stage::Request, proxy.error()};
    }
    const bool via_proxy = !proxy->empty();

    // libcurl copies string options, so the temporary text may go after this call. It does not
    // copy the header list or the error buffer: both must live until the transfer has ended.
    lib->easy_setopt(curl, CURLOPT_URL, url.text().c_str());
    lib->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib->easy_setopt(curl, CURLOPT_AUTOREFERER, 0L);
    lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Transfers run on several threads, where libcurl must not use signals for its timeouts.
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // The empty text is set on purpose for a direct connection: it turns proxies off, while an
    // unset option would let libcurl read the proxy variables itself.
    lib->easy_setopt(curl, CURLOPT_PROXY, proxy->c_str());
    // Which requests bypass the proxy is decided above; libcurl would
    // otherwise apply no_proxy from the environment to every proxy.
    lib->easy_setopt(curl, CURLOPT_NOPROXY, "");
    // Otherwise a proxy's answer to CONNECT would pass through on_header() and reach the sink as
    // if it were the server's head.
    lib->easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options_.connect_timeout.count()));
    lib->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.stall_timeout.count()));
    lib->easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    lib->easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    lib->easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    lib->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib->easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &open_socket);
    lib->easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &close_socket);
    // The progress callback is off by default; without this on_progress() would not be called.
    lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);

    // Blocks until the transfer ends; the sink's methods run inside this call, on the caller's
    // thread.
    CURLcode rc = lib->easy_perform(curl);
    long proxy_status = 0;
    if (via_proxy) lib->easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &proxy_status);
    // The handle goes back to the pool and outlives this call, so it must not keep pointers to the
    // buffer on this stack or to the list freed below.
    lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    lib->easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    lib->slist_free_all(list);
    give_back(curl);

    // These two come before `rc`, because a transfer ended by the sink also leaves an error code
    // there.
    if (transfer.sink_error) return FetchFailure{FetchFailure::Stage::Sink, *transfer.sink_error};
    if (transfer.stopped) return std::nullopt;
    if (rc == CURLE_OK && transfer.head_done) return std::nullopt;
    std::string message = rc == CURLE_OK ? "the server sent no response"
                                         : transfer_failure_text(rc, via_proxy, proxy_status, error);
    // Once the sink has had its head, a failure belongs to the body; before that, to the request.
    auto stage = transfer.head_done ? FetchFailure::Stage::Body : FetchFailure::Stage::Request;
    return FetchFailure{stage, message};
}

namespace {

ProxyPolicy policy_without_configured_proxy() {
    ProxyPolicy policy;
    if (proxy_environment_set(environment)) {
        // The desktop's settings are read only when the environment names no proxy. If neither
        // names one, the policy keeps its default, Direct.
        policy.kind = ProxyPolicy::Kind::Environment;
    } else if (auto system = read_system_proxy(); system && (system->http_proxy || system->https_proxy)) {
        policy.kind = ProxyPolicy::Kind::System;
        policy.system = std::move(*system);
    }
    return policy;
}

}  // namespace

Result<std::shared_ptr<HttpClient>> download_client_for_proxy(const std::optional<std::string>& text) {
    auto parsed = parse_download_proxy(text);
    if (!parsed) return fail(parsed.error());
    // The empty key stands for no configured proxy. That client settles its policy when it is
    // built, so desktop settings changed later are not picked up.
    const std::string key = parsed->value_or("");

    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<HttpClient>> clients;
    {
        std::lock_guard hold(lock);
        if (auto it = clients.find(key); it != clients.end()) return it->second;
    }
    // Built outside the lock: reading the desktop's settings may take a while.
    ProxyPolicy policy;
    if (*parsed) {
        policy.kind = ProxyPolicy::Kind::Fixed;
        policy.fixed = key;
    } else {
        policy = policy_without_configured_proxy();
    }
    auto client = std::make_shared<HttpClient>(std::move(policy));
    std::lock_guard hold(lock);
    // Two threads may both have built a client for the same key. emplace() keeps the first one,
    // the second is dropped, and both callers get the same client with its connections.
    return clients.emplace(key, std::move(client)).first->second;
}

Result<std::shared_ptr<HttpClient>> download_client_for_config(const std::optional<std::string>& proxy) {
    auto client = download_client_for_proxy(proxy);
    if (client) return client;
    log("Ignoring the proxy for downloads: " + client.error());
    return download_client_for_proxy(std::nullopt);
}

}  // namespace vyre::download
