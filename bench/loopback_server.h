// A bare HTTP server on 127.0.0.1 for the download benchmarks: a free port,
// each connection on a thread of its own, handed over with the head of its
// request. Answers are the caller's, byte for byte.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vyre::bench {

// `serve` writes the whole answer to the socket; the server closes it after.
using Serve = std::function<void(int socket, const std::string& request_head)>;

struct Listener {
    int socket = -1;
    int port = 0;
};

// A socket listening on 127.0.0.1, on a free port; none, with the reason in
// `error`, when there is none to be had.
std::optional<Listener> listen_on_loopback(std::string& error);

// Accepts on `listener` until accepting fails (errno says why), and serves
// every connection whose request head came whole.
void serve_connections(int listener, const Serve& serve);

// Serves from a thread of this process.
class LoopbackServer {
public:
    // Exits the process when it cannot listen.
    explicit LoopbackServer(Serve serve);
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }

private:
    Serve serve_;
    int port_ = 0;
};

// The number after `prefix` in a request line "GET <prefix><n> ..."; -1 when
// the request is not for such a path.
int requested_number(const std::string& request_head, const std::string& prefix);

}  // namespace vyre::bench
