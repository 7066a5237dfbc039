/*
 * Runs a libsoup server on a private GLib main context in its own thread, while the test thread
 * scripts routes and reads what arrived. The constructor blocks until that thread reports that it
 * listens or why it can't, and turns a failure into an exception. A request is matched to its
 * route by exact path, answered, appended to a log and announced on a condition variable, which is
 * what the waiting calls sleep on. One mutex guards both the routes and the log. The destructor
 * stops the loop and joins the thread before it releases what the thread uses.
 */
#include "support/http_server.h"

#include <libsoup/soup.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

namespace vyre::test {

// The query is kept raw and decoded anew on each call: for "name=a%20b", param("name") gives "a
// b". A missing name gives nullopt.
std::optional<std::string> Request::param(const std::string& name) const {
    GHashTable* form = soup_form_decode(query.c_str());
    std::optional<std::string> value;
    // The table owns the string, so it is copied into `value` before the table is released.
    if (auto* v = static_cast<const char*>(g_hash_table_lookup(form, name.c_str()))) value = v;
    g_hash_table_unref(form);
    return value;
}

HttpServer::HttpServer(int port, std::string host, std::string tls_pem)
    : host_(std::move(host)), tls_pem_(std::move(tls_pem)) {
    if (port != 0) {
        // Test runs outside one CTest (two build trees, a direct run) take turns too.
        std::string path = "/tmp/vyre-test-port-" + std::to_string(port) + ".lock";
        // Close-on-exec keeps a program started by the test from inheriting the descriptor and
        // holding the lock after this server has gone.
        port_lock_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // Blocks until the current holder closes its descriptor. When the file can't be opened,
        // the server goes on without taking turns.
        if (port_lock_ >= 0) flock(port_lock_, LOCK_EX);
    }
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    std::mutex ready_mutex;
    std::condition_variable ready;
    bool started = false;
    std::string failure;
    // Captures the constructor's locals by reference, so they may be used only until the
    // constructor is told to go on; `port` is a copy.
    thread_ = std::thread([&, port] {
        // libsoup attaches its sources to the thread's default context, so this must come before
        // the server starts to listen.
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        GTlsCertificate* certificate = nullptr;
        if (!tls_pem_.empty() && !(certificate = g_tls_certificate_new_from_file(tls_pem_.c_str(), &error))) {
            failure = error->message;
            g_error_free(error);
            error = nullptr;
        }
        // `certificate` is null for plain HTTP and after a failed load; the server takes its own
        // reference, so the local one is dropped next.
        server_ = SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "tls-certificate", certificate, nullptr));
        if (certificate) g_object_unref(certificate);
        // A null path makes this the handler for all paths; serve() does the matching itself.
        soup_server_add_handler(
            server_, nullptr,
            [](SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self) {
                static_cast<HttpServer*>(self)->serve(msg, path);
            },
            this, nullptr);
        GSocketAddress* address = g_inet_socket_address_new_from_string(host_.c_str(), port);
        auto options = SoupServerListenOptions(tls_pem_.empty() ? 0 : SOUP_SERVER_LISTEN_HTTPS);
        bool listening = failure.empty() && address && soup_server_listen(server_, address, options, &error);
        if (address) g_object_unref(address);
        // A host that isn't a numeric address gives a null address without setting an error, so
        // one is made here to fill `failure`.
        if (!address && !error) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, "bad host");
        if (listening) {
            GSList* uris = soup_server_get_uris(server_);
            // With port 0 the system picks the port; reading it back is what makes port() and
            // url() usable.
            port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
            g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        } else if (error) {
            failure = error->message;
            g_error_free(error);
        }
        listening = failure.empty();  // the constructor's locals end once it is told
        {
            std::lock_guard lock(ready_mutex);
            started = true;
        }
        ready.notify_all();
        if (listening) g_main_loop_run(loop_);
        // Reached after the loop has quit, or at once when listening failed. The server is
        // released on the thread whose context it used.
        g_object_unref(server_);
        g_main_context_pop_thread_default(context_);
    });
    std::unique_lock lock(ready_mutex);
    ready.wait(lock, [&] { return started; });
    if (!failure.empty()) {
        lock.unlock();
        // The thread ends by itself after a failure, but destroying a joinable std::thread would
        // terminate the process. The destructor doesn't run when a constructor throws, so the port
        // lock is given up here as well.
        thread_.join();
        if (port_lock_ >= 0) close(port_lock_);
        throw std::runtime_error("test server cannot listen on port " + std::to_string(port) + ": " + failure);
    }
}

HttpServer::~HttpServer() {
    // Makes the loop return on the server thread, which then drops the server. The port lock goes
    // last, so the next holder finds the port already given up.
    g_main_loop_quit(loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    if (port_lock_ >= 0) close(port_lock_);
}

std::string HttpServer::url(const std::string& path) const {
    return (tls_pem_.empty() ? "http://" : "https://") + host_ + ":" + std::to_string(port_) + path;
}

void HttpServer::route(const std::string& path, Route route) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

void HttpServer::page(const std::string& path, std::string html) {
    // The lambda owns a copy of the html, so the caller's string may go away.
    route(path, [html](const Request&) { return Response{200, "text/html; charset=utf-8", html}; });
}

// Runs on the server thread, so a slow route holds up all other requests.
void HttpServer::serve(void* m, const char* path) {
    auto* msg = static_cast<SoupServerMessage*>(m);
    Request request;
    request.method = soup_server_message_get_method(msg);
    request.path = path;
    if (const char* q = g_uri_get_query(soup_server_message_get_uri(msg))) request.query = q;
    SoupMessageHeadersIter it;
    const char *name, *value;
    soup_message_headers_iter_init(&it, soup_server_message_get_request_headers(msg));
    while (soup_message_headers_iter_next(&it, &name, &value)) {
        gchar* lower = g_ascii_strdown(name, -1);
        // A repeated header keeps its last value, as each assignment replaces the one before.
        request.headers[lower] = value;
        g_free(lower);
    }
    if (GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(msg))) {
        gsize size = 0;
        const char* data = static_cast<const char*>(g_bytes_get_data(body, &size));
        // The data pointer may be null for an empty body, and assign() must not be given null.
        request.body.assign(data ? data : "", size);
        g_bytes_unref(body);
    }

    Route route;
    {
        std::lock_guard lock(mutex_);
        // The route is copied out so that it runs without the mutex: it may call route() or
        // requests() on this server without a deadlock.
        if (auto r = routes_.find(request.path); r != routes_.end()) route = r->second;
    }
    Response response = route ? route(request) : Response{404, "text/plain", "not found"};
    {
        std::lock_guard lock(mutex_);
        // Logged after the route has run, so a waiter woken by this knows that the route's side
        // effects are done, though the reply may not have been sent yet.
        requests_.push_back(request);
    }
    changed_.notify_all();

    soup_server_message_set_status(msg, response.status, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    // Replacing rather than appending lets a route override the Cache-Control set above.
    for (auto& [k, v] : response.headers) soup_message_headers_replace(headers, k.c_str(), v.c_str());
    soup_server_message_set_response(msg, response.content_type.c_str(), SOUP_MEMORY_COPY, response.body.data(),
                                     response.body.size());
    if (response.delay.count() > 0) {
        soup_server_message_pause(msg);
        // The timer outlives this call, so it holds its own reference to the message until it
        // fires.
        g_object_ref(msg);
        GSource* timer = g_timeout_source_new(static_cast<guint>(response.delay.count()));
        g_source_set_callback(
            timer,
            [](gpointer data) -> gboolean {
                auto* held = static_cast<SoupServerMessage*>(data);
                soup_server_message_unpause(held);
                g_object_unref(held);
                return G_SOURCE_REMOVE;
            },
            msg, nullptr);
        // Must be this server's context: it is the one the server thread runs, and the callback
        // has to unpause the message there.
        g_source_attach(timer, context_);
        g_source_unref(timer);
    }
}

std::vector<Request> HttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t HttpServer::count(const std::string& path) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (auto& r : requests_) n += r.path == path;
    return n;
}

std::optional<Request> HttpServer::wait_for(const std::string& path, std::chrono::milliseconds timeout,
                                            size_t nth) const {
    std::unique_lock lock(mutex_);
    std::optional<Request> found;
    // The predicate is tested before the first sleep, so requests already logged count. With nth =
    // 2 and a log of /a, /b, /a, waiting for /a returns the third entry. An nth of 0 never matches
    // and ends in the timeout.
    changed_.wait_for(lock, timeout, [&] {
        size_t seen = 0;
        for (auto& r : requests_)
            if (r.path == path && ++seen == nth) {
                found = r;
                return true;
            }
        return false;
    });
    return found;
}

std::optional<nlohmann::json> HttpServer::wait_for_report(const std::string& name,
                                                          std::chrono::milliseconds timeout, size_t nth) const {
    std::unique_lock lock(mutex_);
    std::optional<nlohmann::json> found;
    changed_.wait_for(lock, timeout, [&] {
        size_t seen = 0;
        for (auto& r : requests_)
            if (r.path == "/report" && r.param("name") == name && ++seen == nth) {
                // With exceptions off, a body that isn't JSON gives a discarded value rather than
                // a throw, so a result can be present and still not be usable JSON.
                found = nlohmann::json::parse(r.body, nullptr, false);
                return true;
            }
        return false;
    });
    return found;
}

}  // namespace vyre::test
