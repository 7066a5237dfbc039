// A bare HTTP server on 127.0.0.1 for the download benchmarks: a free port,
// each connection on a thread of its own, handed over with the head of its
// request. Answers are the caller's, byte for byte.
#pragma once

#include <functional>
#include <string>

namespace vyre::bench {

class LoopbackServer {
public:
    // `serve` writes the whole answer to the socket; the server closes it
    // after. Exits the process when it cannot listen.
    using Serve = std::function<void(int socket, const std::string& request_head)>;
    explicit LoopbackServer(Serve serve);
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }

private:
    void accept_loop();

    Serve serve_;
    int listener_ = -1;
    int port_ = 0;
};

// The number after `prefix` in a request line "GET <prefix><n> ..."; -1 when
// the request is not for such a path.
int requested_number(const std::string& request_head, const std::string& prefix);

}  // namespace vyre::bench
