/*
 * Listens on a loopback port the system picks, accepts in a loop and gives each connection a
 * detached thread, which reads the request head, calls the handler and closes the socket.
 * LoopbackServer runs that loop on a detached thread of its own. None of these threads is joined,
 * so the server object and its handler must outlive them, and the handler must bear being called
 * from several threads at once.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace vyre::bench {

std::optional<Listener> listen_on_loopback(std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return std::nullopt;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;  // any free port
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 256) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // Built before the close, which could overwrite errno.
        error = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    return Listener{fd, ntohs(addr.sin_port)};
}

namespace {

void serve_one(int fd, const Serve& serve) {
    // A client that stalls before its request is done must not hold a thread.
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string head;
    char buf[4096];
    // Searches all that has arrived, so an end marker split over two reads is still found.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        head.append(buf, static_cast<std::size_t>(n));
    }
    if (head.find("\r\n\r\n") != std::string::npos) {
        serve(fd, head);
        ::shutdown(fd, SHUT_WR);
    }
    ::close(fd);
}

}  // namespace

void serve_connections(int listener, const Serve& serve) {
    for (;;) {
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE) continue;
            return;
        }
        // Passes a reference, so all connections share one handler object.
        std::thread(serve_one, fd, std::cref(serve)).detach();
    }
}

LoopbackServer::LoopbackServer(Serve serve) : serve_(std::move(serve)) {
    std::string error;
    const auto listener = listen_on_loopback(error);
    if (!listener) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    port_ = listener->port;
    std::thread([this, fd = listener->socket] { serve_connections(fd, serve_); }).detach();
}

// For the prefix "/f/", "GET /f/12 HTTP/1.1" gives 12, as atoi stops at the space; a path with no
// digits there gives 0.
int requested_number(const std::string& head, const std::string& prefix) {
    const std::string line = "GET " + prefix;
    return head.starts_with(line) ? std::atoi(head.c_str() + line.size()) : -1;
}

}  // namespace vyre::bench
