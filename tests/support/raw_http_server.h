// A loopback HTTP/1.1 server that sends exactly the bytes a test scripts, so
// it can play broken, stalling or endless servers and a plain HTTP proxy.
// One request per connection; every reply ends the connection its own way.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vyre::test {

struct RawRequest {
    // `target` as sent: "/a?b", or through a proxy "http://host:port/a".
    std::string method, target, version;
    std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent

    // Case-insensitive; the first match.
    std::optional<std::string> header(std::string_view name) const;
    // The target's path without query or fragment, also for absolute targets
    // ("/" when the URL has none). Other forms ("*", CONNECT's "host:port")
    // come back as sent.
    std::string path() const;
};

struct RawReply {
    enum class End {
        Close,    // close once the bytes are out
        Hang,     // keep the connection open, silent, until the server stops
        Endless,  // then send zero bytes until the peer goes or the server stops
    };
    std::string bytes;  // sent as is: status line, headers, body
    End end = End::Close;

    // A well-formed reply. Adds Content-Length unless a Content-Length or
    // Transfer-Encoding header is given, and "Connection: close" unless a
    // Connection header is given.
    static RawReply http(int status, std::vector<std::pair<std::string, std::string>> headers = {},
                         std::string body = {});
};

class RawHttpServer {
public:
    using Handler = std::function<RawReply(const RawRequest&)>;

    // Port 0: an ephemeral port. Throws std::runtime_error when it cannot listen.
    explicit RawHttpServer(std::string host = "127.0.0.1", int port = 0);
    // Stops: wakes and closes every connection, joins every thread.
    ~RawHttpServer();

    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(std::string_view path) const;  // "http://<host>:<port><path>"

    // Matched exactly against RawRequest::path(); unmatched paths get a 404.
    // A handler that throws gets a 500.
    void on(std::string path, Handler handler);

    // Every well-formed request seen, in arrival order.
    std::vector<RawRequest> requests() const;
    // The nth (from 1) request to `path`, counting those already seen.
    std::optional<RawRequest> wait_for(std::string_view path, std::chrono::milliseconds timeout,
                                       size_t nth = 1) const;

private:
    struct Connection {
        int fd = -1;  // -1 once closed; guarded by mutex_
        bool done = false;
        std::thread thread;
    };

    void accept_loop();
    void serve(Connection& connection);
    void finish(Connection& connection);
    void reap_finished();

    std::string host_;
    int port_ = 0;
    int listen_fd_ = -1;
    int wake_pipe_[2] = {-1, -1};
    std::thread acceptor_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;  // a request arrived, or stopping
    std::map<std::string, Handler, std::less<>> routes_;
    std::vector<RawRequest> requests_;
    std::list<Connection> connections_;  // stable addresses for their threads
};

}  // namespace vyre::test
