#include "support/raw_http_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <algorithm>
#include <future>
#include <memory>

namespace vyre::test {
namespace {

using namespace std::chrono_literals;

struct Fetched {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string head;
    std::string body;
};

// One transfer with libcurl's easy API; `tune` sets extra options.
Fetched fetch(const std::string& url, const std::function<void(CURL*)>& tune = {}) {
    Fetched out;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // no proxy from the environment
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
    auto append = +[](char* data, size_t size, size_t count, void* to) {
        static_cast<std::string*>(to)->append(data, size * count);
        return size * count;
    };
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &out.head);
    if (tune) tune(curl);
    out.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
    curl_easy_cleanup(curl);
    return out;
}

// A bare client socket, for what curl will not send.
class RawClient {
public:
    explicit RawClient(int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }

    // False once the server has closed or reset the connection.
    bool send_all(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(size_t(n));
        }
        return true;
    }

    // Reads until `enough` bytes, the end of the stream, a reset, or a
    // generous bound that only a stuck server reaches.
    std::string read(size_t enough = SIZE_MAX) {
        std::string got;
        char chunk[16 * 1024];
        while (got.size() < enough) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0) {
                stuck_ = true;
                break;
            }
            ssize_t n = recv(fd_, chunk, std::min(sizeof chunk, enough - got.size()), 0);
            if (n <= 0) break;
            got.append(chunk, size_t(n));
        }
        return got;
    }
    bool stuck() const { return stuck_; }

private:
    int fd_;
    bool connected_ = false;
    bool stuck_ = false;
};

// Destroys the server off the test thread, so a destructor that never returns
// fails the test instead of hanging it. The bound is a deadlock guard only.
bool destroyed_without_hanging(std::unique_ptr<RawHttpServer> server) {
    std::promise<void> done;
    auto finished = done.get_future();
    std::thread([s = std::move(server), d = std::move(done)]() mutable {
        s.reset();
        d.set_value();
    }).detach();
    return finished.wait_for(30s) == std::future_status::ready;
}

TEST(RawRequest, PathOfEveryTargetForm) {
    struct Case {
        const char* target;
        const char* path;
    } cases[] = {
        {"/", "/"},
        {"/a/b?c=d", "/a/b"},
        {"/a#frag", "/a"},
        {"/go?to=http://elsewhere/x", "/go"},
        {"http://origin.test:8080/p/q?x=1", "/p/q"},
        {"HTTPS://origin.test/x", "/x"},
        {"http://origin.test", "/"},
        {"http://origin.test?x=1", "/"},
        {"*", "*"},
        {"origin.test:443", "origin.test:443"},
    };
    for (const auto& c : cases) {
        RawRequest r;
        r.target = c.target;
        EXPECT_EQ(r.path(), c.path) << c.target;
    }
}

TEST(RawRequest, HeaderIsCaseInsensitiveFirstMatch) {
    RawRequest r;
    r.headers = {{"X-Twice", "first"}, {"x-twice", "second"}, {"Host", "h"}};
    EXPECT_EQ(r.header("x-TWICE"), "first");
    EXPECT_EQ(r.header("host"), "h");
    EXPECT_EQ(r.header("X-Twic"), std::nullopt);
}

TEST(RawReply, HttpAddsOnlyTheFramingItIsNotGiven) {
    struct Case {
        int status;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::string bytes;
    } cases[] = {
        {200, {}, "hi", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi"},
        {204, {}, "", "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
        {200, {{"content-length", "99"}}, "short",
         "HTTP/1.1 200 OK\r\ncontent-length: 99\r\nConnection: close\r\n\r\nshort"},
        {200, {{"Transfer-Encoding", "chunked"}}, "0\r\n\r\n",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n0\r\n\r\n"},
        {302, {{"Location", "/b"}, {"connection", "keep-alive"}}, "",
         "HTTP/1.1 302 Found\r\nLocation: /b\r\nconnection: keep-alive\r\nContent-Length: 0\r\n\r\n"},
        {599, {}, "", "HTTP/1.1 599 Status\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
    };
    for (const auto& c : cases) {
        RawReply reply = RawReply::http(c.status, c.headers, c.body);
        EXPECT_EQ(reply.bytes, c.bytes);
        EXPECT_EQ(reply.end, RawReply::End::Close);
    }
}

TEST(RawHttpServer, ServesARouteAndRecordsTheRequest) {
    RawHttpServer server;
    server.on("/file", [](const RawRequest& r) {
        return RawReply::http(200, {{"X-Echo", r.header("x-custom").value_or("none")}}, "payload");
    });
    curl_slist* headers = curl_slist_append(nullptr, "X-Custom: seen");
    Fetched got = fetch(server.url("/file?v=2"),
                        [&](CURL* curl) { curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers); });
    curl_slist_free_all(headers);

    ASSERT_EQ(got.code, CURLE_OK) << curl_easy_strerror(got.code);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "payload");
    EXPECT_NE(got.head.find("X-Echo: seen\r\n"), std::string::npos) << got.head;

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/file?v=2");
    EXPECT_EQ(seen[0].version, "HTTP/1.1");
    EXPECT_EQ(seen[0].path(), "/file");
    EXPECT_EQ(seen[0].header("HOST"), "127.0.0.1:" + std::to_string(server.port()));
    ASSERT_FALSE(seen[0].headers.empty());
    EXPECT_EQ(seen[0].headers[0].first, "Host");  // order and spelling as sent
}

TEST(RawHttpServer, UnmatchedPathsAre404AndStillRecorded) {
    RawHttpServer server;
    server.on("/known", [](const RawRequest&) { return RawReply::http(200, {}, "ok"); });

    for (const char* path : {"/unknown", "/known/deeper", "/Known"}) {
        Fetched got = fetch(server.url(path));
        ASSERT_EQ(got.code, CURLE_OK) << path;
        EXPECT_EQ(got.status, 404) << path;
    }
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_TRUE(server.wait_for("/known/deeper", 5s).has_value());
    EXPECT_FALSE(server.wait_for("/known", 1ms).has_value());
}

TEST(RawHttpServer, WaitForCountsRequestsToOnePath) {
    RawHttpServer server;
    server.on("/n", [](const RawRequest&) { return RawReply::http(200); });
    fetch(server.url("/n?first"));
    fetch(server.url("/other"));
    fetch(server.url("/n?second"));

    auto second = server.wait_for("/n", 5s, 2);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->target, "/n?second");
    EXPECT_FALSE(server.wait_for("/n", 1ms, 3).has_value());
    EXPECT_FALSE(server.wait_for("/n", 1ms, 0).has_value());
}

TEST(RawHttpServer, ActsAsAPlainHttpProxy) {
    RawHttpServer proxy;
    proxy.on("/p/q", [](const RawRequest&) { return RawReply::http(200, {}, "via proxy"); });
    Fetched got = fetch("http://origin.invalid:8080/p/q?x=1", [&](CURL* curl) {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.url("").c_str());
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    });

    ASSERT_EQ(got.code, CURLE_OK) << curl_easy_strerror(got.code);
    EXPECT_EQ(got.body, "via proxy");
    auto seen = proxy.wait_for("/p/q", 5s);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->target, "http://origin.invalid:8080/p/q?x=1");
    EXPECT_EQ(seen->header("host"), "origin.invalid:8080");
}

TEST(RawHttpServer, HandlerExceptionsBecome500) {
    RawHttpServer server;
    server.on("/throw", [](const RawRequest&) -> RawReply { throw std::runtime_error("scripted failure"); });
    Fetched got = fetch(server.url("/throw"));
    ASSERT_EQ(got.code, CURLE_OK);
    EXPECT_EQ(got.status, 500);
    EXPECT_EQ(got.body, "scripted failure\n");
}

TEST(RawHttpServer, AnswersHeadsByTheirShape) {
    // A head of exactly `size` bytes, padded in one header.
    auto head_of = [](size_t size) {
        std::string start = "GET /h HTTP/1.1\r\nHost: x\r\nX-Pad: ";
        return start + std::string(size - start.size() - 4, 'p') + "\r\n\r\n";
    };
    struct Case {
        const char* name;
        std::string request;
        std::string reply_start;  // empty: closed without a reply
    } cases[] = {
        {"at the limit", head_of(64 * 1024), "HTTP/1.1 200 "},
        {"over the limit", head_of(64 * 1024 + 1), ""},
        {"never ending", "GET /h HTTP/1.1\r\nX-Pad: " + std::string(70 * 1024, 'p'), ""},
        {"bare line feeds", "GET /h HTTP/1.1\nHost: x\n\n", "HTTP/1.1 200 "},
        {"blank lines first", "\r\n\r\nGET /h HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 "},
        {"no version", "GET /h\r\n\r\n", "HTTP/1.1 400 "},
        {"header without colon", "GET /h HTTP/1.1\r\nbroken\r\n\r\n", "HTTP/1.1 400 "},
    };
    for (const auto& c : cases) {
        RawHttpServer server;
        server.on("/h", [](const RawRequest&) { return RawReply::http(200, {}, "h"); });
        RawClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.send_all(c.request);  // may fail halfway once the server gives up
        std::string reply = client.read();
        EXPECT_FALSE(client.stuck()) << c.name;
        if (c.reply_start.empty()) {
            EXPECT_EQ(reply, "") << c.name;
            EXPECT_TRUE(server.requests().empty()) << c.name;
        } else {
            EXPECT_EQ(reply.rfind(c.reply_start, 0), 0u) << c.name << ": " << reply.substr(0, 40);
        }
    }
}

TEST(RawHttpServer, FoldedHeaderLinesJoinTheirHeader) {
    RawHttpServer server;
    RawClient client(server.port());
    ASSERT_TRUE(client.send_all("GET /f HTTP/1.1\r\nX-A: one\r\n\t two\r\nX-B: b\r\n\r\n"));
    client.read();
    auto seen = server.wait_for("/f", 5s);
    ASSERT_TRUE(seen.has_value());
    ASSERT_EQ(seen->headers.size(), 2u);
    EXPECT_EQ(seen->header("X-A"), "one two");
    EXPECT_EQ(seen->header("X-B"), "b");
}

TEST(RawHttpServer, AnswersAKeepAliveClientWithoutReadingItsBody) {
    RawHttpServer server;
    server.on("/upload", [](const RawRequest&) { return RawReply::http(200, {}, "stored"); });
    RawClient client(server.port());
    // The client keeps the connection open and sends a body nobody reads:
    // the server answers after the head, and the reply arrives whole.
    std::string body(1024 * 1024, 'b');
    ASSERT_TRUE(client.send_all("POST /upload HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n"
                                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
    std::string reply = client.read();
    EXPECT_FALSE(client.stuck());
    EXPECT_EQ(reply, RawReply::http(200, {}, "stored").bytes);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
}

TEST(RawHttpServer, HangHoldsTheConnectionUntilTheClientGivesUp) {
    auto server = std::make_unique<RawHttpServer>();
    server->on("/hang", [](const RawRequest&) {
        return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial", RawReply::End::Hang};
    });
    Fetched got = fetch(server->url("/hang"), [](CURL* curl) { curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 300L); });
    EXPECT_EQ(got.code, CURLE_OPERATION_TIMEDOUT) << curl_easy_strerror(got.code);
    EXPECT_EQ(got.body, "partial");
    EXPECT_TRUE(destroyed_without_hanging(std::move(server)));
}

TEST(RawHttpServer, EndlessSendsZerosUntilTheClientLeaves) {
    RawHttpServer server;
    server.on("/endless", [](const RawRequest&) {
        return RawReply{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", RawReply::End::Endless};
    });
    constexpr size_t enough = 4 * 1024 * 1024;
    std::string body;
    Fetched got = fetch(server.url("/endless"), [&](CURL* curl) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* to) {
            auto* got = static_cast<std::string*>(to);
            got->append(data, size * count);
            return got->size() >= enough ? size_t(0) : size * count;  // 0 aborts the transfer
        });
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    });
    EXPECT_EQ(got.code, CURLE_WRITE_ERROR) << curl_easy_strerror(got.code);
    EXPECT_GE(body.size(), enough);
    EXPECT_TRUE(std::all_of(body.begin(), body.end(), [](char c) { return c == '\0'; }));
}

TEST(RawHttpServer, StoppingWakesEveryConnection) {
    auto server = std::make_unique<RawHttpServer>();
    server->on("/hang", [](const RawRequest&) {
        return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhan", RawReply::End::Hang};
    });
    server->on("/endless", [](const RawRequest&) {
        return RawReply{"HTTP/1.1 200 OK\r\n\r\n", RawReply::End::Endless};
    });
    RawClient silent(server->port());
    RawClient partial(server->port());
    RawClient hanging(server->port());
    RawClient endless(server->port());
    ASSERT_TRUE(partial.send_all("GET /hang HTTP/1.1\r\nHost: x\r\n"));
    ASSERT_TRUE(hanging.send_all("GET /hang HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(endless.send_all("GET /endless HTTP/1.1\r\n\r\n"));
    std::string hang_start = hanging.read(std::string("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhan").size());
    EXPECT_EQ(hang_start, "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhan");
    // Reading only a little leaves the server blocked in send once buffers fill.
    EXPECT_EQ(endless.read(64 * 1024).size(), 64u * 1024);
    ASSERT_TRUE(silent.connected());

    ASSERT_TRUE(destroyed_without_hanging(std::move(server)));
    // Every connection ends: the silent ones see the end, the hanging one
    // sees no more bytes, the endless one stops.
    EXPECT_EQ(silent.read(), "");
    EXPECT_EQ(partial.read(), "");
    EXPECT_EQ(hanging.read(), "");
    endless.read();
    for (RawClient* c : {&silent, &partial, &hanging, &endless}) EXPECT_FALSE(c->stuck());
}

TEST(RawHttpServer, RefusesAnAddressItCannotListenOn) {
    EXPECT_THROW(RawHttpServer("not-an-address"), std::runtime_error);
    RawHttpServer taken;
    EXPECT_THROW(RawHttpServer("127.0.0.1", taken.port()), std::runtime_error);
}

}  // namespace
}  // namespace vyre::test
