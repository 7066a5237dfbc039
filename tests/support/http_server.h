// A loopback HTTP server with scripted routes, running on its own thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _SoupServer SoupServer;

namespace vyre::test {

struct Request {
    std::string method;
    std::string path;
    std::string query;  // raw, without "?"
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    std::string header(const std::string& lower_name) const {
        auto it = headers.find(lower_name);
        return it == headers.end() ? std::string() : it->second;
    }
    // A query parameter, percent-decoded.
    std::optional<std::string> param(const std::string& name) const;
};

struct Response {
    Response(int status = 200, std::string content_type = "text/html; charset=utf-8", std::string body = {})
        : status(status), content_type(std::move(content_type)), body(std::move(body)) {}

    int status;
    std::string content_type;
    std::string body;
    std::map<std::string, std::string> headers;
    // Held back this long before it is sent (a slow resource).
    std::chrono::milliseconds delay{0};
};

class HttpServer {
public:
    using Route = std::function<Response(const Request&)>;

    // Listens on `host`:`port` (0: any free port); any 127.x.y.z address
    // serves as a second, foreign site. With `tls_pem` (a PEM file holding a
    // certificate and its key) it speaks HTTPS.
    explicit HttpServer(int port = 0, std::string host = "127.0.0.1", std::string tls_pem = {});
    ~HttpServer();

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;

    // Exact path; unknown paths answer 404.
    void route(const std::string& path, Route route);
    void page(const std::string& path, std::string html);

    std::vector<Request> requests() const;
    // Waits for a request to `path` (counting those already seen).
    std::optional<Request> wait_for(const std::string& path, std::chrono::milliseconds timeout,
                                    size_t nth = 1) const;
    size_t count(const std::string& path) const;
    // Test pages report what they saw with a POST to /report?name=<name>: the
    // body of the nth such report, as JSON; none when it does not come in time.
    std::optional<nlohmann::json> wait_for_report(const std::string& name, std::chrono::milliseconds timeout,
                                                  size_t nth = 1) const;

private:
    void serve(void* msg, const char* path);

    int port_ = 0;
    std::string host_;
    std::string tls_pem_;
    int port_lock_ = -1;  // fixed ports are shared by every test run on the machine
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    SoupServer* server_ = nullptr;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, Route> routes_;
    std::vector<Request> requests_;
};

}  // namespace vyre::test
