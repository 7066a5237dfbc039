// The download command against scripted loopback servers: redirects, cookies
// and referrers per hop, failures that leave nothing behind, free names and a
// configured proxy.
#include <gtest/gtest.h>

#include <glib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "support/raw_http_server.h"
#include "util/download_file.h"
#include "util/download_names.h"

namespace vyre::download {
namespace {

namespace fs = std::filesystem;
using test::RawHttpServer;
using test::RawReply;
using test::RawRequest;

// A page that remembers what the download did to it.
class FakePage : public DownloadPage {
public:
    std::optional<Url> address;
    std::map<std::string, std::string> cookies_by_host;
    std::vector<std::string> scripts;
    std::vector<fs::path> remembered;

    std::optional<Url> current_address() override { return address; }
    std::optional<std::string> cookie_header(const Url& url) override {
        auto it = cookies_by_host.find(url.host());
        if (it == cookies_by_host.end()) return std::nullopt;
        return it->second;
    }
    void run_script(const std::string& script) override { scripts.push_back(script); }
    void remember_download(const fs::path& path) override { remembered.push_back(path); }

    // The toasts by their English text, in order.
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (const auto& s : scripts) {
            auto open = s.find("vyreToast(\"");
            if (open == std::string::npos) continue;
            open += 11;
            out.push_back(s.substr(open, s.find('"', open) - open));
        }
        return out;
    }
};

// The same for downloads that run on threads of their own.
class SharedPage : public DownloadPage {
public:
    std::optional<Url> current_address() override { return std::nullopt; }
    std::optional<std::string> cookie_header(const Url&) override { return std::nullopt; }
    void run_script(const std::string& script) override {
        std::lock_guard hold(lock_);
        page_.run_script(script);
    }
    void remember_download(const fs::path& path) override {
        std::lock_guard hold(lock_);
        page_.remember_download(path);
    }
    std::vector<std::string> toasts() {
        std::lock_guard hold(lock_);
        return page_.toasts();
    }

private:
    std::mutex lock_;
    FakePage page_;
};

constexpr const char* kStart = "Start downloading~";
constexpr const char* kFailed = "Download failed~";
constexpr const char* kSaveFailed = "Cannot save to the download directory~";
constexpr const char* kSaved = "Download successful, click to show in folder~";

class Downloads : public ::testing::Test {
protected:
    fs::path dir;
    RawHttpServer site;
    FakePage page;
    DownloadSettings settings;

    void SetUp() override {
        char pattern[] = "/tmp/vyre-downloads-XXXXXX";
        dir = mkdtemp(pattern);
        settings.download_dir = dir.string();
        // Short limits so that a stalled server ends the test quickly.
        settings.client = std::make_shared<HttpClient>(ProxyPolicy{}, ClientOptions{std::chrono::seconds(5),
                                                                                    std::chrono::seconds(1)});
    }
    void TearDown() override { fs::remove_all(dir); }

    Result<void> download(const std::string& url, const std::string& filename = "file.bin") {
        DownloadFileParams params;
        params.url = url;
        params.filename = filename;
        params.page_url = page.address ? std::optional(page.address->text()) : std::nullopt;
        return download_file(params, settings, page);
    }

    // Every entry of the download folder, hidden ones included.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string content(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

RawReply redirect_to(const std::string& location, int status = 302) {
    return RawReply::http(status, {{"Location", location}});
}

TEST_F(Downloads, FollowsTenRedirectsButNotEleven) {
    // /hop/N redirects to /hop/N-1; /hop/0 is the file.
    site.on("/file", [](const RawRequest&) { return RawReply::http(200, {}, "payload"); });
    for (int n = 1; n <= 11; ++n) {
        std::string next = n == 1 ? "/file" : "/hop" + std::to_string(n - 1);
        // Every redirect status, relative and absolute locations alike.
        int status = std::vector<int>{301, 302, 303, 307, 308}[n % 5];
        std::string location = n % 2 ? next : site.url(next);
        site.on("/hop" + std::to_string(n), [=](const RawRequest&) { return redirect_to(location, status); });
    }
    ASSERT_TRUE(download(site.url("/hop10"), "ten.bin")) << "ten redirects";
    EXPECT_EQ(content("ten.bin"), "payload");
    EXPECT_EQ(page.toasts(), (std::vector<std::string>{kStart, kSaved}));

    page.scripts.clear();
    auto eleven = download(site.url("/hop11"), "eleven.bin");
    ASSERT_FALSE(eleven);
    EXPECT_EQ(eleven.error(), "Download exceeded 10 redirects");
    EXPECT_EQ(page.toasts(), (std::vector<std::string>{kStart, kFailed}));
    EXPECT_EQ(files(), std::vector<std::string>{"ten.bin"});
    for (const auto& r : site.requests()) EXPECT_EQ(r.method, "GET") << r.target;
}

TEST_F(Downloads, EachHopCarriesItsOwnCookiesAndAReferrerCutAtTheOriginBoundary) {
    RawHttpServer other("127.0.0.2");
    site.on("/dl", [&](const RawRequest&) { return redirect_to(other.url("/elsewhere")); });
    other.on("/elsewhere", [&](const RawRequest&) { return redirect_to(other.url("/file")); });
    other.on("/file", [](const RawRequest&) { return RawReply::http(200, {}, "x"); });
    page.cookies_by_host = {{"127.0.0.1", "site=1"}, {"127.0.0.2", "other=2; more=3"}};
    page.address = Url::parse(site.url("/page?q=1"));
    DownloadFileParams params{site.url("/dl"), "f.txt", std::nullopt, "Agent/1.0",
                              "http://user:secret@127.0.0.1:" + std::to_string(site.port()) + "/page?q=1#part"};
    ASSERT_TRUE(download_file(params, settings, page));

    auto first = site.wait_for("/dl", std::chrono::seconds(1));
    auto second = other.wait_for("/elsewhere", std::chrono::seconds(1));
    auto third = other.wait_for("/file", std::chrono::seconds(1));
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->header("Cookie"), "site=1");
    EXPECT_EQ(first->header("Referer"), site.url("/page?q=1")) << "no credentials, no fragment";
    EXPECT_EQ(first->header("User-Agent"), "Agent/1.0");
    const std::string site_origin = "http://127.0.0.1:" + std::to_string(site.port()) + "/";
    for (const auto& hop : {*second, *third}) {
        EXPECT_EQ(hop.header("Cookie"), "other=2; more=3");
        EXPECT_EQ(hop.header("Referer"), site_origin) << "once cut to the origin it stays cut";
        EXPECT_EQ(hop.header("User-Agent"), "Agent/1.0");
    }
}

TEST_F(Downloads, ReferrerIsLeftOutWhereThePageCannotVouchForIt) {
    site.on("/file", [](const RawRequest&) { return RawReply::http(200, {}, "x"); });
    site.on("/hop", [&](const RawRequest&) { return redirect_to("/file"); });
    struct Case {
        const char* name;
        std::optional<std::string> current, reported;
    };
    const std::string here = site.url("/page");
    std::vector<Case> cases{
        {"an https page linking to http", "https://secure.example/p", "https://secure.example/p"},
        {"a reported page on another origin", here, "http://127.0.0.9:1/p"},
        {"the window shows no http page", "about:blank", here},
        {"the window does not answer", std::nullopt, here},
    };
    for (const auto& c : cases) {
        page.address = c.current ? Url::parse(*c.current) : std::nullopt;
        DownloadFileParams params{site.url("/hop"), "f.txt", std::nullopt, std::nullopt, c.reported};
        size_t before = site.requests().size();
        ASSERT_TRUE(download_file(params, settings, page)) << c.name;
        auto seen = site.requests();
        ASSERT_EQ(seen.size(), before + 2) << c.name;
        for (size_t i = before; i < seen.size(); ++i) EXPECT_FALSE(seen[i].header("Referer")) << c.name;
    }
}

TEST_F(Downloads, FailuresLeaveNoFileAndSayWhy) {
    std::string big_header(200 * 1024, 'a');
    site.on("/missing", [](const RawRequest&) { return RawReply::http(404, {}, "nope"); });
    site.on("/cut", [](const RawRequest&) {
        return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a little", RawReply::End::Close};
    });
    site.on("/stall", [](const RawRequest&) {
        return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nsome", RawReply::End::Hang};
    });
    site.on("/no-location", [](const RawRequest&) { return RawReply::http(302); });
    site.on("/to-ftp", [](const RawRequest&) { return redirect_to("ftp://127.0.0.1/file"); });
    site.on("/bad-location", [](const RawRequest&) { return redirect_to("/caf\xc3\xa9"); });
    site.on("/huge-header", [&](const RawRequest&) { return RawReply::http(200, {{"X-Big", big_header}}, "x"); });

    struct Case {
        const char* path;
        std::string error;  // its start
        std::vector<std::string> toasts;
    };
    std::vector<Case> cases{
        {"/missing", "Download failed with HTTP status 404 Not Found", {kStart, kFailed}},
        {"/cut", "Failed to get chunk: ", {kStart, kFailed}},
        {"/stall", "Failed to get chunk: ", {kStart, kFailed}},
        {"/no-location", "Download failed with HTTP status 302 Found", {kStart, kFailed}},
        {"/to-ftp", "Downloads require an HTTP(S) URL", {kStart, kFailed}},
        {"/bad-location", "Invalid download redirect: ", {kStart, kFailed}},
        {"/huge-header", "", {kStart, kFailed}},
    };
    for (const auto& c : cases) {
        page.scripts.clear();
        auto result = download(site.url(c.path));
        ASSERT_FALSE(result) << c.path;
        EXPECT_TRUE(result.error().starts_with(c.error)) << c.path << ": " << result.error();
        EXPECT_EQ(page.toasts(), c.toasts) << c.path;
        EXPECT_EQ(files(), std::vector<std::string>{}) << c.path;
    }
    // Refused before anything is sent, and said so.
    for (const char* url : {"nonsense", "/relative/file.pdf", "file:///etc/passwd"}) {
        page.scripts.clear();
        size_t before = site.requests().size();
        EXPECT_FALSE(download(url)) << url;
        EXPECT_EQ(page.toasts(), (std::vector<std::string>{kStart, kFailed})) << url;
        EXPECT_EQ(site.requests().size(), before);
    }
}

TEST_F(Downloads, NamesComeFromTheResponseAndNeverTakeATakenOne) {
    site.on("/report", [](const RawRequest&) {
        return RawReply::http(200, {{"Content-Disposition", "attachment; filename=\"report.pdf\""}}, "one");
    });
    site.on("/escape", [](const RawRequest&) {
        return RawReply::http(200, {{"Content-Disposition", "attachment; filename=\"../../.bashrc\""}}, "two");
    });
    site.on("/typed", [](const RawRequest&) {
        return RawReply::http(200, {{"Content-Type", "Application/PDF; charset=UTF-8"}}, "three");
    });
    ASSERT_TRUE(download(site.url("/report")));
    ASSERT_TRUE(download(site.url("/report")));
    ASSERT_TRUE(download(site.url("/escape")));
    ASSERT_TRUE(download(site.url("/typed"), "....."));
    EXPECT_EQ(files(), (std::vector<std::string>{"bashrc", "download.pdf", "report-1.pdf", "report.pdf"}));
    EXPECT_EQ(content("report-1.pdf"), "one");
    ASSERT_EQ(page.remembered.size(), 4u);
    EXPECT_EQ(page.remembered[1], dir / "report-1.pdf");
}

TEST_F(Downloads, DirectoryOutsideTheRulesIsRefusedWithTheSaveToast) {
    settings.download_dir = "relative/dir";
    auto result = download(site.url("/x"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Download directory must be an absolute path or ~/path");
    EXPECT_EQ(page.toasts(), (std::vector<std::string>{kStart, kSaveFailed}));
    EXPECT_TRUE(site.requests().empty());
}

TEST_F(Downloads, HeaderInjectionFromThePageIsNotSent) {
    site.on("/file", [](const RawRequest&) { return RawReply::http(200, {}, "x"); });
    page.cookies_by_host = {{"127.0.0.1", "a=1\r\nX-Injected: yes"}};
    DownloadFileParams params{site.url("/file"), "f.txt", std::nullopt, "Agent\r\nX-Injected: yes", std::nullopt};
    ASSERT_TRUE(download_file(params, settings, page));
    auto seen = site.wait_for("/file", std::chrono::seconds(1));
    ASSERT_TRUE(seen);
    EXPECT_FALSE(seen->header("X-Injected"));
    EXPECT_FALSE(seen->header("Cookie"));
    EXPECT_FALSE(seen->header("User-Agent"));
}

// A loopback port nothing listens on.
int closed_port() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// The proxy variables for one scope: those given set, the others unset.
class ProxyVariables {
public:
    explicit ProxyVariables(const std::map<std::string, std::string>& set) {
        for (const char* name : kNames) {
            if (const char* value = std::getenv(name)) saved_[name] = value;
            unsetenv(name);
        }
        for (const auto& [name, value] : set) setenv(name.c_str(), value.c_str(), 1);
    }
    ~ProxyVariables() {
        for (const char* name : kNames) unsetenv(name);
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }

private:
    static constexpr const char* kNames[] = {"ALL_PROXY", "all_proxy",  "HTTP_PROXY", "http_proxy",
                                             "HTTPS_PROXY", "https_proxy", "NO_PROXY",  "no_proxy"};
    std::map<std::string, std::string> saved_;
};

ProxyPolicy from_environment() {
    ProxyPolicy policy;
    policy.kind = ProxyPolicy::Kind::Environment;
    return policy;
}

TEST_F(Downloads, ProxyFailuresNameTheKindNeverTheAddress) {
    RawHttpServer proxy;  // refuses every tunnel without the right credentials
    proxy.on("downloads.invalid:443", [](const RawRequest&) {
        return RawReply::http(407, {{"Proxy-Authenticate", "Basic realm=\"proxy\""}});
    });
    const std::string closed = std::to_string(closed_port());
    const std::string listening = std::to_string(proxy.port());
    const std::string secret = "user:s3cret@127.0.0.1:";
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        std::optional<std::string> configured;
        std::string target, error;
    };
    const std::vector<Case> cases{
        {"a scheme downloads cannot use", {{"ALL_PROXY", "ftp://" + secret + "47960"}}, std::nullopt,
         "http://downloads.invalid/file", "the proxy address is not valid: downloads cannot use its scheme"},
        {"a port out of range", {{"http_proxy", "http://" + secret + "99999"}}, std::nullopt,
         "http://downloads.invalid/file", "the proxy address is not valid"},
        {"nothing listening", {{"http_proxy", "http://" + secret + closed}}, std::nullopt,
         "http://downloads.invalid/file", "the proxy could not be reached"},
        {"a SOCKS proxy, nothing listening", {{"ALL_PROXY", "socks5h://" + secret + closed}}, std::nullopt,
         "http://downloads.invalid/file", "the proxy could not be reached"},
        {"a tunnel refused", {{"https_proxy", "http://" + secret + listening}}, std::nullopt,
         "https://downloads.invalid/file", "the proxy asks for a user name and password"},
        {"the configured proxy, nothing listening", {}, "http://" + secret + closed,
         "http://downloads.invalid/file", "the proxy could not be reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyVariables variables(c.environment);
        settings.proxy_url = c.configured;
        // The shared client for a configured proxy; else one that reads the
        // variables just set.
        settings.client = c.configured ? nullptr : std::make_shared<HttpClient>(from_environment(),
                                                                                 ClientOptions{std::chrono::seconds(5),
                                                                                               std::chrono::seconds(5)});
        page.scripts.clear();
        auto result = download(c.target);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
        for (const std::string& part : {std::string("s3cret"), std::string("user:"), std::string("127.0.0.1"),
                                        closed, listening, std::string("47960"), std::string("99999")})
            EXPECT_EQ(result.error().find(part), std::string::npos) << result.error();
        EXPECT_EQ(page.toasts(), (std::vector<std::string>{kStart, kFailed}));
        EXPECT_EQ(files(), std::vector<std::string>{});
    }
}

TEST_F(Downloads, NoProxyListSendsTheHostsItNamesDirect) {
    site.on("/file", [](const RawRequest&) { return RawReply::http(200, {}, "direct"); });
    settings.client = std::make_shared<HttpClient>(from_environment());
    const std::string unreachable = "http://user:s3cret@127.0.0.1:" + std::to_string(closed_port());
    {
        ProxyVariables variables({{"http_proxy", unreachable}, {"no_proxy", "example.test, 127.0.0.1"}});
        ASSERT_TRUE(download(site.url("/file"), "direct.txt"));
    }
    EXPECT_EQ(content("direct.txt"), "direct");
    {
        ProxyVariables variables({{"http_proxy", unreachable}, {"NO_PROXY", "127.0.0.2"}});
        auto result = download(site.url("/file"), "proxied.txt");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "the proxy could not be reached");
    }
}

TEST_F(Downloads, NameTooLongForTheFolderIsShortenedBeforeTheTransfer) {
    ASSERT_EQ(file_name_limit(dir), 255u) << "the names below assume the usual limit";
    std::string han, title;
    for (int i = 0; i < 90; ++i) {
        han += "\xe6\x8a\xa5";
        title += "%E6%8A%A5";
    }
    site.on("/long", [](const RawRequest&) { return RawReply::http(200, {}, "body"); });
    site.on("/titled", [&](const RawRequest&) {
        return RawReply::http(200, {{"Content-Disposition", "attachment; filename*=UTF-8''" + title + ".pdf"}}, "pdf");
    });
    const std::string long_name = std::string(296, 'n') + ".txt";  // a page's download attribute
    ASSERT_TRUE(download(site.url("/long"), long_name));
    ASSERT_TRUE(download(site.url("/long"), long_name)) << "the free name's counter did not fit";
    ASSERT_TRUE(download(site.url("/titled")));

    const std::string first = std::string(251, 'n') + ".txt", second = std::string(249, 'n') + "-1.txt";
    const std::string titled = han.substr(0, 83 * 3) + ".pdf";
    std::vector<std::string> expected{first, second, titled};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(content(first), "body");
    EXPECT_EQ(content(second), "body");
    EXPECT_EQ(content(titled), "pdf");
}

// Waits, running the main loop, until `done` holds; the bound only guards
// against a hang.
template <typename F>
bool run_main_loop_until(F done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(Downloads, FifthOfFiveStalledDownloadsStartsAtOnce) {
    auto stalling = std::make_unique<RawHttpServer>();
    for (int i = 1; i <= 5; ++i)
        stalling->on("/slow" + std::to_string(i), [](const RawRequest&) {
            return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nsome", RawReply::End::Hang};
        });
    // Stalled servers are given up only after long enough to hold the others.
    settings.client = std::make_shared<HttpClient>(ProxyPolicy{}, ClientOptions{std::chrono::seconds(120),
                                                                                std::chrono::seconds(120)});
    auto shared = std::make_shared<SharedPage>();
    int answers = 0;
    for (int i = 1; i <= 5; ++i) {
        DownloadFileParams params{stalling->url("/slow" + std::to_string(i)), "slow.bin", std::nullopt, std::nullopt,
                                  std::nullopt};
        start_download(params, settings, shared, [&answers](Result<void> r) {
            EXPECT_FALSE(r);
            ++answers;
        });
    }
    EXPECT_EQ(shared->toasts(), std::vector<std::string>(5, kStart)) << "each told at once";
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(stalling->wait_for("/slow" + std::to_string(i), std::chrono::seconds(20))) << "download " << i;

    stalling.reset();  // every transfer breaks off
    ASSERT_TRUE(run_main_loop_until([&] { return answers == 5; }));
    EXPECT_EQ(files(), std::vector<std::string>{});
}

// In a process of its own: after the stop no transfer runs in it again.
TEST_F(Downloads, StopAtExitEndsEveryTransferAndRemovesItsFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto stopped_cleanly = [&] {
        RawHttpServer stalling;
        // A head, part of the body, then silence: each has its hidden file.
        stalling.on("/part", [](const RawRequest&) {
            return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\n" + std::string(300000, 'p'),
                            RawReply::End::Hang};
        });
        stalling.on("/head", [](const RawRequest&) {
            return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\n", RawReply::End::Hang};
        });
        // Nothing ends them but the stop.
        settings.client = std::make_shared<HttpClient>(ProxyPolicy{}, ClientOptions{std::chrono::seconds(120),
                                                                                    std::chrono::seconds(120)});
        auto shared = std::make_shared<SharedPage>();
        constexpr int kEach = 10;
        for (int i = 0; i < 2 * kEach; ++i) {
            DownloadFileParams params{stalling.url(i % 2 ? "/part" : "/head"), "big.bin", std::nullopt, std::nullopt,
                                      std::nullopt};
            start_download(params, settings, shared, [](Result<void>) {});
        }
        auto all_written = [&] { return files().size() == 2 * kEach; };
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!all_written() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!all_written()) {
            std::fprintf(stderr, "only %zu hidden files before the stop\n", files().size());
            return false;
        }
        bool ended = stop_transfers(std::chrono::seconds(1));
        if (!ended || !files().empty()) {
            std::fprintf(stderr, "ended: %d, left: %zu\n", ended, files().size());
            return false;
        }
        // Refused from now on, without a request.
        size_t before = stalling.requests().size();
        DownloadFileParams later{stalling.url("/part"), "later.bin", std::nullopt, std::nullopt, std::nullopt};
        auto refused = fetch_download(later, settings, page);
        if (refused || stalling.requests().size() != before || !files().empty()) {
            std::fprintf(stderr, "a transfer ran after the stop\n");
            return false;
        }
        std::fprintf(stderr, "stopped cleanly\n");
        return true;
    };
    EXPECT_EXIT(std::_Exit(stopped_cleanly() ? 0 : 1), ::testing::ExitedWithCode(0), "stopped cleanly");
}

TEST_F(Downloads, AnswerAndAllItHoldsGoOnTheMainThread) {
    site.on("/file", [](const RawRequest&) { return RawReply::http(200, {}, "x"); });
    // Stands in for the page's reply, which the engine lets go only on its own thread.
    struct Reply {
        std::atomic<bool>& gone;
        std::thread::id& where;
        ~Reply() {
            where = std::this_thread::get_id();
            gone = true;
        }
    };
    std::atomic<bool> gone = false;
    std::thread::id released_on;
    std::optional<std::thread::id> answered_on;
    {
        auto reply = std::make_shared<Reply>(gone, released_on);
        DownloadFileParams params{site.url("/file"), "f.txt", std::nullopt, std::nullopt, std::nullopt};
        start_download(params, settings, std::make_shared<SharedPage>(), [reply, &answered_on](Result<void> r) {
            EXPECT_TRUE(r) << r.error();
            answered_on = std::this_thread::get_id();
        });
    }
    ASSERT_TRUE(run_main_loop_until([&] { return gone.load(); }));
    EXPECT_EQ(answered_on, std::this_thread::get_id());
    EXPECT_EQ(released_on, std::this_thread::get_id());
}

TEST_F(Downloads, ConfiguredProxyCarriesTheRequest) {
    RawHttpServer proxy;
    proxy.on("/file", [](const RawRequest&) { return RawReply::http(200, {}, "via proxy"); });
    settings.client = nullptr;  // the shared client for the configured proxy
    settings.proxy_url = "  " + proxy.url("") + "  ";
    ASSERT_TRUE(download("http://downloads.invalid/file", "proxied.txt"));
    EXPECT_EQ(content("proxied.txt"), "via proxy");
    auto seen = proxy.wait_for("/file", std::chrono::seconds(1));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->target, "http://downloads.invalid/file");
}

}  // namespace
}  // namespace vyre::download
