/*
 * Serves scripted byte-for-byte replies over plain sockets, so that a test controls exactly what a
 * client receives and how the connection ends. An acceptor thread polls the listening socket and a
 * wake pipe, and gives each connection a thread that reads one request head, logs it, runs the
 * matching handler, sends the reply and then closes, hangs or streams without end. One mutex
 * guards the routes, the request log and the connection list; a condition variable announces new
 * requests and shutdown. The destructor relies on a strict order: raise the flag, wake and join
 * the acceptor, shut the sockets down, join the connection threads.
 */
#include "support/raw_http_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace vyre::test {

namespace {

// The most bytes a request head may have, its closing blank line included; read_head() gives up
// beyond it.
constexpr size_t kMaxHead = 64 * 1024;

// Folds ASCII letters only, whatever the locale. The sizes are compared first because std::equal
// reads as many characters from `b` as `a` has.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

bool has_header(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
}

// A status not listed still gets a phrase, so 418 goes out as "418 Status".
const char* reason_phrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// Strips spaces and tabs but no line ends. The result is a view into the caller's text and lives
// no longer than that.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Where the head ends (just past its blank line), tolerating bare LF endings.
size_t head_end(std::string_view buffer) {
    // The earliest of the three endings wins. In "GET / HTTP/1.1\r\nA: b\n\r\n" only the mixed
    // form occurs, at 20, so the head ends at 23. A plain CRLF ending also matches the mixed form
    // one byte later, and both give the same end.
    size_t crlf = buffer.find("\r\n\r\n");
    size_t lf = buffer.find("\n\n");
    size_t mixed = buffer.find("\n\r\n");
    // npos is the largest size_t, so std::min() with it yields whichever end was found.
    size_t end = std::string_view::npos;
    if (crlf != std::string_view::npos) end = crlf + 4;
    if (lf != std::string_view::npos) end = std::min(end, lf + 2);
    if (mixed != std::string_view::npos) end = std::min(end, mixed + 3);
    return end;
}

// Splits the head into lines, then reads the request line and the headers. Any malformed part
// gives nullopt for the whole head, which serve() answers with 400. The lines are views into
// `head`; what is kept is copied into the request.
std::optional<RawRequest> parse_head(std::string_view head) {
    std::vector<std::string_view> lines;
    while (!head.empty()) {
        size_t nl = head.find('\n');
        std::string_view line = head.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        head.remove_prefix(nl + 1);
    }
    if (lines.empty()) return std::nullopt;

    RawRequest request;
    std::string_view start = lines.front();
    size_t sp1 = start.find(' ');
    size_t sp2 = sp1 == std::string_view::npos ? sp1 : start.find(' ', sp1 + 1);
    // Exactly two spaces are accepted, so "GET /a b HTTP/1.1" is rejected, as is a line without a
    // version.
    if (sp2 == std::string_view::npos || start.find(' ', sp2 + 1) != std::string_view::npos) return std::nullopt;
    request.method = start.substr(0, sp1);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4:
    // "/a".
    request.target = start.substr(sp1 + 1, sp2 - sp1 - 1);
    request.version = start.substr(sp2 + 1);
    // Searching backwards from position 0 tests the prefix alone. Two adjacent spaces give an
    // empty target and fail here.
    if (request.method.empty() || request.target.empty() || request.version.rfind("HTTP/", 0) != 0)
        return std::nullopt;

    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.front() == ' ' || line.front() == '\t') {  // obsolete folding
            // A continuation needs a header to continue. "X: a" followed by "  b" becomes the
            // value "a b".
            if (request.headers.empty()) return std::nullopt;
            request.headers.back().second += ' ';
            request.headers.back().second += trim(line);
            continue;
        }
        size_t colon = line.find(':');
        if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
        std::string_view name = line.substr(0, colon);
        // Also rejects whitespace before the colon, as in "Host : x".
        if (name.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
        // Repeated headers are kept as separate entries in the order they came. The line is split
        // at its first colon, so a value may contain more.
        request.headers.emplace_back(std::string(name), std::string(trim(line.substr(colon + 1))));
    }
    return request;
}

// send() may take just a part, so the rest is tried again until nothing is left. MSG_NOSIGNAL
// makes a vanished peer an error return instead of a SIGPIPE that would end the test process.
bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// Reads until the head is complete. Nothing when the peer goes, the head
// grows past the limit, or the server stops (its shutdown() ends the recv).
std::optional<std::string> read_head(int fd) {
    std::string buffer;
    char chunk[4096];
    for (;;) {
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        buffer.append(chunk, size_t(n));
        // Blank lines before a request line are allowed.
        size_t first = buffer.find_first_not_of("\r\n");
        // Nothing but line ends so far: drop them all and read on.
        if (first == std::string::npos) first = buffer.size();
        buffer.erase(0, first);
        // The whole buffer is searched each time, because the blank line can be split across two
        // reads.
        size_t end = head_end(buffer);
        if (end != std::string::npos) {
            // The end can turn up inside a chunk that already went past the limit, so finding it
            // isn't enough.
            if (end > kMaxHead) return std::nullopt;
            buffer.resize(end);  // a body, or a pipelined request, is ignored
            return buffer;
        }
        if (buffer.size() >= kMaxHead) return std::nullopt;
    }
}

// Half-closes, then drains what the client still sends (say, a request body
// nobody read): closing over unread bytes would reset the connection and
// could destroy the reply before the client reads it.
void linger(int fd) {
    // Sends the end of the stream to the client while this side can still read.
    shutdown(fd, SHUT_WR);
    char sink[16 * 1024];
    // Bounds the whole drain to about 5 seconds, so a client that keeps sending can't hold the
    // thread; one quiet spell of 200 ms ends it sooner.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, 200);  // a quiet client is done sending
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        ssize_t n = recv(fd, sink, sizeof sink, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
    }
}

}  // namespace

// Returns the first match when a header is repeated. A header that is present but empty gives an
// empty string, not nullopt.
std::optional<std::string> RawRequest::header(std::string_view name) const {
    for (const auto& [n, value] : headers)
        if (iequals(n, name)) return value;
    return std::nullopt;
}

std::string RawRequest::path() const {
    std::string_view t = target;
    if (t.empty()) return {};
    if (t.front() != '/') {
        size_t scheme = t.find("://");
        // A "://" that follows a slash, question mark or hash isn't the end of a scheme, so such a
        // target is left as it is.
        if (scheme == std::string_view::npos || t.substr(0, scheme).find_first_of("/?#") != std::string_view::npos)
            return target;
        t.remove_prefix(scheme + 3);
        size_t path_start = t.find_first_of("/?#");
        if (path_start == std::string_view::npos || t[path_start] != '/') return "/";
        t.remove_prefix(path_start);
    }
    return std::string(t.substr(0, t.find_first_of("?#")));
}

RawReply RawReply::http(int status, std::vector<std::pair<std::string, std::string>> headers, std::string body) {
    std::string bytes = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) + "\r\n";
    for (const auto& [name, value] : headers) bytes += name + ": " + value + "\r\n";
    // A length is added unless the caller framed the body itself. That lets a test announce a
    // length that doesn't match, or send chunks, which it must then encode in `body`.
    if (!has_header(headers, "Content-Length") && !has_header(headers, "Transfer-Encoding"))
        bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (!has_header(headers, "Connection")) bytes += "Connection: close\r\n";
    bytes += "\r\n";
    bytes += body;
    return RawReply{std::move(bytes), End::Close};
}

RawHttpServer::RawHttpServer(std::string host, int port) : host_(std::move(host)) {
    // Closes what has been opened so far and returns the exception for the caller to throw; the
    // destructor doesn't run when the constructor throws.
    auto failure = [&](const std::string& why) {
        if (listen_fd_ >= 0) close(listen_fd_);
        for (int fd : wake_pipe_)
            if (fd >= 0) close(fd);
        return std::runtime_error("cannot listen on " + host_ + ":" + std::to_string(port) + ": " + why);
    };
    if (port < 0 || port > 65535) throw failure("bad port");

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    if (int rc = getaddrinfo(host_.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0)
        throw failure(gai_strerror(rc));
    listen_fd_ = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    // The chain stops at the first call that fails, so errno belongs to that call. SO_REUSEADDR
    // allows a port to be bound again while old connections on it are still in TIME_WAIT.
    bool listening = listen_fd_ >= 0 &&
                     setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
                     bind(listen_fd_, found->ai_addr, found->ai_addrlen) == 0 && listen(listen_fd_, 64) == 0;
    // Saved at once, because freeaddrinfo() may change errno.
    int error = errno;
    freeaddrinfo(found);
    if (!listening) throw failure(std::strerror(error));

    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // Asks for the bound address, since port 0 lets the system choose and url() needs the real
    // number.
    if (getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        throw failure(std::strerror(errno));
    port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);

    if (pipe2(wake_pipe_, O_CLOEXEC) != 0) throw failure(std::strerror(errno));
    // Started last, because the loop uses the listening socket and the wake pipe from its first
    // step.
    acceptor_ = std::thread([this] { accept_loop(); });
}

RawHttpServer::~RawHttpServer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a hanging connection can't test the flag, miss the
        // notification and then sleep on.
        stopping_ = true;
    }
    changed_.notify_all();  // hanging connections
    // The acceptor polls without a timeout; this byte is what wakes it.
    while (write(wake_pipe_[1], "x", 1) < 0 && errno == EINTR) {
    }
    acceptor_.join();
    {
        // Wakes every blocked recv/send/poll; each thread closes its own socket.
        std::lock_guard lock(mutex_);
        // The sockets are shut down, not closed, so their numbers stay taken until the owning
        // threads are done with them. An entry already finished has -1 and is skipped.
        for (auto& c : connections_)
            if (c.fd >= 0) shutdown(c.fd, SHUT_RDWR);
    }
    // Joined without the mutex, as each thread still takes it in finish(). A handler that doesn't
    // return keeps the destructor waiting here.
    for (auto& c : connections_) c.thread.join();  // the acceptor is gone: the list is fixed
    close(listen_fd_);
    close(wake_pipe_[0]);
    close(wake_pipe_[1]);
}

std::string RawHttpServer::url(std::string_view path) const {
    std::string host = host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
    return "http://" + host + ":" + std::to_string(port_) + std::string(path);
}

// The key is compared with RawRequest::path(), so it carries no query. A second handler for the
// same path replaces the first.
void RawHttpServer::on(std::string path, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[std::move(path)] = std::move(handler);
}

std::vector<RawRequest> RawHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<RawRequest> RawHttpServer::wait_for(std::string_view path, std::chrono::milliseconds timeout,
                                                  size_t nth) const {
    // Counting starts at 1, so 0 could never match; this returns at once instead of waiting out
    // the timeout.
    if (nth == 0) return std::nullopt;
    std::optional<RawRequest> found;
    auto seen = [&] {
        size_t count = 0;
        for (const auto& r : requests_)
            if (r.path() == path && ++count == nth) {
                found = r;
                return true;
            }
        return false;
    };
    std::unique_lock lock(mutex_);
    // Tests the log before sleeping, so requests that came earlier count.
    changed_.wait_for(lock, timeout, seen);
    return found;
}

void RawHttpServer::accept_loop() {
    for (;;) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Tested before accepting, so no new connection is taken once shutdown has begun.
        if (fds[1].revents != 0 || stopping_) return;
        if (fds[0].revents == 0) continue;
        int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;  // a client gone before it was accepted, or out of descriptors
        // Finished threads are collected as new connections come in, which keeps the list from
        // growing with the number of requests.
        reap_finished();
        std::lock_guard lock(mutex_);
        // The new thread keeps a reference to this entry, so the container must not move entries
        // when others are added or erased.
        Connection& c = connections_.emplace_back();
        c.fd = fd;
        c.thread = std::thread([this, &c] { serve(c); });
    }
}

void RawHttpServer::reap_finished() {
    std::vector<std::thread> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (it->done) {
                // The threads are moved out under the lock and joined after it is released, so
                // other connections needn't wait for the joins.
                finished.push_back(std::move(it->thread));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& t : finished) t.join();
}

void RawHttpServer::finish(Connection& c) {
    // Closing and clearing the descriptor in one locked step keeps the destructor from shutting
    // down a number the system has already reused. Nothing may touch `c` after this, since the
    // acceptor can erase a finished entry as soon as the lock is free.
    std::lock_guard lock(mutex_);
    close(c.fd);
    c.fd = -1;
    c.done = true;
}

void RawHttpServer::serve(Connection& c) {
    // Only this thread closes the socket, so reading the descriptor is safe.
    const int fd = c.fd;
    std::optional<std::string> head = read_head(fd);
    // A client that left, or sent too long a head, gets no reply and leaves no entry in the log.
    if (!head) return finish(c);

    std::optional<RawRequest> request = parse_head(*head);
    RawReply reply;
    if (!request) {
        reply = RawReply::http(400, {{"Content-Type", "text/plain"}}, "malformed request head\n");
    } else {
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            // Logged before the handler runs, so wait_for() can return while the reply is still
            // being made. A malformed request gets its 400 without being logged.
            requests_.push_back(*request);
            auto route = routes_.find(request->path());
            // Copied out so that the handler runs without the lock and may call on() or requests()
            // itself.
            if (route != routes_.end()) handler = route->second;
        }
        changed_.notify_all();
        if (!handler) {
            reply = RawReply::http(404, {{"Content-Type", "text/plain"}}, "no route\n");
        } else {
            // An exception that left the thread's function would terminate the whole test process,
            // so it becomes a 500 carrying its message.
            try {
                reply = handler(*request);
            } catch (const std::exception& e) {
                reply = RawReply::http(500, {{"Content-Type", "text/plain"}}, std::string(e.what()) + "\n");
            } catch (...) {
                reply = RawReply::http(500, {{"Content-Type", "text/plain"}}, "handler failed\n");
            }
        }
    }

    bool sent = send_all(fd, reply.bytes);
    switch (reply.end) {
    case RawReply::End::Close:
        // After a failed send there is no reply left to protect, so the drain is skipped.
        if (sent) linger(fd);
        break;
    case RawReply::End::Hang: {
        std::unique_lock lock(mutex_);
        // New requests wake this wait too; the predicate sends it back to sleep until the server
        // stops.
        changed_.wait(lock, [this] { return stopping_.load(); });
        break;
    }
    case RawReply::End::Endless: {
        // Blocks of 16 KiB go out until the client leaves or the server stops. A send blocked on a
        // full socket is ended by the destructor's shutdown.
        static const std::string zeros(16 * 1024, '\0');
        while (sent && !stopping_) sent = send_all(fd, zeros);
        break;
    }
    }
    finish(c);
}

}  // namespace vyre::test
