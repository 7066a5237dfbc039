#include "util/http_client.h"

#include <curl/curl.h>

#include <cstdlib>
#include <map>

#include "base/log.h"
#include "base/text.h"

namespace vyre::download {
namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// What one transfer has seen so far; curl's callbacks write here.
struct Transfer {
    Transfer(CURL* c, ResponseSink& s) : curl(c), sink(s) {}
    CURL* curl;
    ResponseSink& sink;
    ResponseHead head;
    bool head_done = false;
    bool stopped = false;  // the sink wanted no body
    std::optional<std::string> sink_error;

    static size_t on_header(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            t->head = {};  // a new head: after an interim 1xx
            return line.size();
        }
        if (line == "\r\n" || line == "\n") {
            long status = 0;
            curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
            if (status >= 100 && status < 200) return line.size();
            t->head.status = status;
            t->head_done = true;
            if (!t->sink.on_head(t->head)) {
                t->stopped = true;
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
            auto named = environment_proxy_for(url.scheme(), environment);
            if (!named) return std::string();
            // Decided here rather than by libcurl, so that a failure is known
            // to be the proxy's or the server's.
            if (auto list = environment_no_proxy(environment); list && no_proxy_bypasses(*list, url))
                return std::string();
            return environment_proxy_address(*named);
        }
        case ProxyPolicy::Kind::System: return select_system_proxy(policy.system, url).value_or("");
        case ProxyPolicy::Kind::Direct: break;
    }
    return std::string();
}

}  // namespace

std::string transfer_failure_text(int code, bool via_proxy, long proxy_status, std::string_view curl_text) {
    const auto rc = static_cast<CURLcode>(code);
    if (!via_proxy) return curl_text.empty() ? curl_easy_strerror(rc) : std::string(curl_text);
    // libcurl's own texts quote the proxy's address, and with it any user
    // name and password written there: only the kind of failure is told.
    if (proxy_status == 407) return "the proxy asks for a user name and password";
    if (proxy_status >= 300) return "the proxy refused the download (HTTP status " + std::to_string(proxy_status) + ")";
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return "the proxy could not be reached";
    case CURLE_PROXY:
        return "the proxy refused the download";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return "the proxy address is not valid";
    default:
        // A fixed text of libcurl's, never one with the addresses in it.
        return std::string("through the proxy: ") + curl_easy_strerror(rc);
    }
}

std::optional<std::string> ResponseHead::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (ascii_iequals(key, name)) return value;
    return std::nullopt;
}

HttpClient::HttpClient(ProxyPolicy proxy, ClientOptions options)
    : proxy_(std::move(proxy)), options_(options) {
    init_curl_once();
}

HttpClient::~HttpClient() {
    for (void* h : idle_) curl_easy_cleanup(static_cast<CURL*>(h));
}

void* HttpClient::take_handle() {
    {
        std::lock_guard hold(lock_);
        if (!idle_.empty()) {
            void* h = idle_.back();
            idle_.pop_back();
            return h;
        }
    }
    return curl_easy_init();
}

void HttpClient::give_back(void* handle) {
    std::lock_guard hold(lock_);
    idle_.push_back(handle);
}

std::optional<FetchFailure> HttpClient::get(const Url& url, const Headers& headers, ResponseSink& sink) {
    auto* curl = static_cast<CURL*>(take_handle());
    if (!curl) return FetchFailure{FetchFailure::Stage::Request, "cannot start a transfer"};
    curl_easy_reset(curl);  // options go, kept connections stay

    char error[CURL_ERROR_SIZE] = "";
    Transfer transfer(curl, sink);
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers)
        list = curl_slist_append(list, (value.empty() ? name + ";" : name + ": " + value).c_str());

    auto proxy = proxy_for(proxy_, url);
    if (!proxy) {
        give_back(curl);
        curl_slist_free_all(list);
        return FetchFailure{FetchFailure::Stage::Request, proxy.error()};
    }
    const bool via_proxy = !proxy->empty();

    curl_easy_setopt(curl, CURLOPT_URL, url.text().c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_AUTOREFERER, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy->c_str());
    // Which requests bypass the proxy is decided above; libcurl would
    // otherwise apply no_proxy from the environment to every proxy.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options_.connect_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.stall_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

    CURLcode rc = curl_easy_perform(curl);
    long proxy_status = 0;
    if (via_proxy) curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &proxy_status);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(list);
    give_back(curl);

    if (transfer.sink_error) return FetchFailure{FetchFailure::Stage::Sink, *transfer.sink_error};
    if (transfer.stopped) return std::nullopt;
    if (rc == CURLE_OK && transfer.head_done) return std::nullopt;
    std::string message = rc == CURLE_OK ? "the server sent no response"
                                         : transfer_failure_text(rc, via_proxy, proxy_status, error);
    auto stage = transfer.head_done ? FetchFailure::Stage::Body : FetchFailure::Stage::Request;
    return FetchFailure{stage, message};
}

namespace {

ProxyPolicy policy_without_configured_proxy() {
    ProxyPolicy policy;
    if (proxy_environment_set(environment)) {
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
    return clients.emplace(key, std::move(client)).first->second;
}

Result<std::shared_ptr<HttpClient>> download_client_for_config(const std::optional<std::string>& proxy) {
    auto client = download_client_for_proxy(proxy);
    if (client) return client;
    log("Ignoring the proxy for downloads: " + client.error());
    return download_client_for_proxy(std::nullopt);
}

}  // namespace vyre::download
