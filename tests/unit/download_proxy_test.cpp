// The download proxy: the configured address, the environment, the desktop
// settings and their bypass list.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "util/download_proxy.h"
#include "util/http_client.h"

namespace vyre::download {
namespace {

using std::nullopt;
using std::optional;
using std::string;

TEST(DownloadProxyParse, Table) {
    struct Case {
        optional<string> text;
        optional<string> proxy;  // when error is empty
        string error;
    };
    const string invalid = "Invalid download proxy URL: ";
    const std::vector<Case> cases{
        {nullopt, nullopt, ""},
        {"", nullopt, ""},
        {"   \t", nullopt, ""},
        {" http://proxy.local:3128 ", "http://proxy.local:3128/", ""},
        {"HTTP://Proxy.Local:80", "http://proxy.local/", ""},
        {"https://proxy.local", "https://proxy.local/", ""},
        {"socks5://proxy.local", "socks5://proxy.local:1080", ""},
        {"socks5h://user:secret@proxy.local:9050", "socks5h://user:secret@proxy.local:9050", ""},
        {"socks5://user:secret@[::1]", "socks5://user:secret@[::1]:1080", ""},
        {"ftp://proxy.local:21", nullopt, "Unsupported download proxy scheme 'ftp'"},
        {"socks4://proxy.local", nullopt, "Unsupported download proxy scheme 'socks4'"},
        {"socks5:///no-host", nullopt, "Download proxy URL requires a host"},
        {"proxy.local", nullopt, invalid + "not an absolute URL"},
        {"http://", nullopt, invalid + "invalid or empty host"},
        {"http://user:secret@proxy.local:99999/", nullopt, invalid + "invalid port"},
        {"user:secret@proxy.local:8080", nullopt, invalid + "expected scheme://host:port"},
    };
    for (const Case& c : cases) {
        auto r = parse_download_proxy(c.text);
        const string label = c.text.value_or("(none)");
        if (c.error.empty()) {
            ASSERT_TRUE(r.ok()) << label << ": " << r.error();
            EXPECT_EQ(*r, c.proxy) << label;
        } else {
            ASSERT_FALSE(r.ok()) << label;
            EXPECT_EQ(r.error(), c.error) << label;
            EXPECT_EQ(r.error().find("secret"), string::npos) << label;
        }
    }
}

TEST(DownloadProxyBypass, Table) {
    const string http = "http://proxy:8080", https = "http://secure-proxy:8443";
    struct Case {
        std::vector<string> exceptions;
        const char* target;
        optional<string> expected;  // none: direct
        bool exclude_simple = false;
    };
    const std::vector<Case> cases{
        // Local addresses never go through the proxy.
        {{}, "http://127.0.0.5/", nullopt},
        {{}, "http://[::1]:8080/", nullopt},
        {{}, "http://LOCALHOST/", nullopt},
        {{}, "http://anything.localhost/", nullopt},
        {{}, "http://localhost.example/", http},
        {{}, "https://example.com/", https},
        {{}, "ftp://example.com/", nullopt},
        // Domain patterns.
        {{"*.example.org"}, "https://example.org/", nullopt},
        {{"*.example.org"}, "https://a.b.example.org/", nullopt},
        {{"*.example.org"}, "https://notexample.org/", https},
        {{"*.Example.ORG"}, "https://a.example.org/", nullopt},
        {{"  .corp.test  ", ""}, "http://corp.test/", nullopt},
        {{"corp.test"}, "http://wiki.corp.test/", nullopt},
        {{"*."}, "http://example.com/", http},
        {{"*"}, "http://example.com/", nullopt},
        // Networks, short IPv4 forms included.
        {{"10/8"}, "http://10.1.2.3/", nullopt},
        {{"10/8"}, "http://11.1.2.3/", http},
        {{"10/8"}, "http://intranet/", http},
        {{"10/+8"}, "http://10.9.9.9/", nullopt},
        {{"192.168/16"}, "http://192.168.5.5/", nullopt},
        {{"192.168/16"}, "http://192.169.0.1/", http},
        {{"172.16.0.0/12"}, "http://172.31.255.255/", nullopt},
        {{"172.16.0.0/12"}, "http://172.32.0.0/", http},
        {{"1.2.3.4.5/32"}, "http://1.2.3.4/", nullopt},
        {{"0.0.0.0/0"}, "http://8.8.8.8/", nullopt},
        {{"10.0.0.0/33"}, "http://10.0.0.1/", http},
        {{"10/x"}, "http://10.0.0.1/", http},
        {{"/8"}, "http://0.0.0.1/", http},
        {{"fd00::/8"}, "http://[fd12::1]/", nullopt},
        {{"fd00::/8"}, "http://[fe80::1]/", http},
        {{"fd00::/8"}, "http://10.0.0.1/", http},
        {{"::/0"}, "http://10.0.0.1/", http},
        // Single addresses.
        {{"203.0.113.7"}, "http://203.0.113.7/", nullopt},
        {{"203.0.113.7"}, "http://203.0.113.8/", http},
        {{"2001:db8::1"}, "http://[2001:db8:0:0::1]/", nullopt},
        // Dotless host names.
        {{"<local>"}, "http://intranet/", nullopt},
        {{"*.example.org", "<local>"}, "http://intranet/", nullopt},
        {{"<local>"}, "http://intranet.corp/", http},
        {{"<local>"}, "http://[2001:db8::5]/", http},
        {{}, "http://intranet/", nullopt, true},
        {{}, "http://intranet/", http, false},
    };
    for (const Case& c : cases) {
        SystemProxy proxy{http, https, c.exceptions, c.exclude_simple};
        auto target = Url::parse(c.target);
        ASSERT_TRUE(target) << c.target;
        EXPECT_EQ(select_system_proxy(proxy, *target), c.expected)
            << c.target << " with " << (c.exceptions.empty() ? string("no entries") : c.exceptions.front());
    }
}

TEST(DownloadProxyBypass, MissingProxyForTheScheme) {
    SystemProxy only_https{nullopt, "http://secure-proxy:8443", {}, false};
    EXPECT_EQ(select_system_proxy(only_https, *Url::parse("http://example.com/")), nullopt);
    EXPECT_EQ(select_system_proxy(only_https, *Url::parse("https://example.com/")), "http://secure-proxy:8443");
}

TEST(DownloadProxyEnvironment, Table) {
    using Env = std::map<string, string>;
    struct Case {
        Env env;
        optional<string> http, https, other, no_proxy;
        bool set;
    };
    const std::vector<Case> cases{
        {{}, nullopt, nullopt, nullopt, nullopt, false},
        {{{"http_proxy", "http://a:1"}, {"HTTP_PROXY", "http://b:2"}}, "http://a:1", nullopt, nullopt, nullopt, true},
        {{{"http_proxy", ""}, {"HTTP_PROXY", "http://b:2"}}, "http://b:2", nullopt, nullopt, nullopt, true},
        {{{"HTTPS_PROXY", "http://s:3"}, {"ALL_PROXY", "socks5://all:4"}}, "socks5://all:4", "http://s:3",
         "socks5://all:4", nullopt, true},
        {{{"all_proxy", "socks5://x:5"}, {"ALL_PROXY", "socks5://y:6"}}, "socks5://x:5", "socks5://x:5",
         "socks5://x:5", nullopt, true},
        {{{"https_proxy", ""}, {"no_proxy", "a.test"}, {"NO_PROXY", "b.test"}}, nullopt, nullopt, nullopt, "a.test",
         false},
        {{{"no_proxy", ""}, {"NO_PROXY", "b.test"}}, nullopt, nullopt, nullopt, "b.test", false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        auto env = [&c](const char* name) -> optional<string> {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullopt : optional<string>(it->second);
        };
        EXPECT_EQ(environment_proxy_for("http", env), c.http) << "case " << i;
        EXPECT_EQ(environment_proxy_for("https", env), c.https) << "case " << i;
        EXPECT_EQ(environment_proxy_for("ws", env), c.other) << "case " << i;
        EXPECT_EQ(environment_no_proxy(env), c.no_proxy) << "case " << i;
        EXPECT_EQ(proxy_environment_set(env), c.set) << "case " << i;
    }
}

TEST(DownloadProxyNoProxy, Table) {
    struct Case {
        const char* list;
        const char* target;
        bool direct;
    };
    const std::vector<Case> cases{
        {"*", "http://anything.example/", true},
        {"example.org", "http://example.org/", true},
        {"example.org", "http://a.b.example.org/", true},
        {"example.org", "http://notexample.org/", false},
        {".example.org", "http://a.example.org/", true},
        {"EXAMPLE.org", "http://www.Example.ORG/", true},
        {" other.test , example.org ", "http://example.org/", true},
        {"other.test,,", "http://example.org/", false},
        {"127.0.0.1", "http://127.0.0.1:8080/", true},
        {"127.0.0.1", "http://127.0.0.2/", false},
        {"10.0.0.0/8", "http://10.1.2.3/", true},
        {"10.0.0.0/8", "http://intranet/", false},
        {"::1", "http://[::1]:8080/", true},
        {"", "http://example.org/", false},
        {"*.example.org", "http://a.example.org/", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(no_proxy_bypasses(c.list, *Url::parse(c.target)), c.direct) << c.list << " / " << c.target;
}

TEST(DownloadProxyEnvironmentAddress, Table) {
    struct Case {
        const char* value;
        optional<string> address;  // else an error
    };
    const std::vector<Case> cases{
        {"http://user:s3cret@proxy.test:3128", "http://user:s3cret@proxy.test:3128"},
        {"proxy.test:3128", "http://proxy.test:3128"},
        {"user:s3cret@proxy.test:3128", "http://user:s3cret@proxy.test:3128"},
        {" socks5h://proxy.test:1080 ", "socks5h://proxy.test:1080"},
        {"socks4a://proxy.test", "socks4a://proxy.test"},
        {"https://proxy.test", "https://proxy.test"},
        {"ftp://user:s3cret@127.0.0.1:47960", nullopt},
        {"http://user:s3cret@127.0.0.1:99999", nullopt},
        {"http://user:s3cret@", nullopt},
        {"http://user:s3cret@bad host:1", nullopt},
    };
    for (const Case& c : cases) {
        auto r = environment_proxy_address(c.value);
        if (c.address) {
            ASSERT_TRUE(r.ok()) << c.value << ": " << r.error();
            EXPECT_EQ(*r, *c.address);
        } else {
            ASSERT_FALSE(r.ok()) << c.value;
            EXPECT_TRUE(r.error().starts_with("the proxy address is not valid")) << r.error();
            for (const char* secret : {"s3cret", "user", "127.0.0.1", "ftp"})
                EXPECT_EQ(r.error().find(secret), string::npos) << c.value << ": " << r.error();
        }
    }
}

TEST(DownloadProxyFailureText, ThroughAProxyOnlyTheKind) {
    struct Case {
        CURLcode code;
        bool via_proxy;
        long proxy_status;
        const char* curl_text;
        string expected;
    };
    const char* leaky = "Failed to connect to proxy user:s3cret@127.0.0.1 port 47969 after 0 ms";
    const std::vector<Case> cases{
        // Without a proxy libcurl's words name only the page's own server.
        {CURLE_COULDNT_CONNECT, false, 0, "Failed to connect to 127.0.0.1 port 1 after 0 ms",
         "Failed to connect to 127.0.0.1 port 1 after 0 ms"},
        {CURLE_PARTIAL_FILE, false, 0, "", curl_easy_strerror(CURLE_PARTIAL_FILE)},
        {CURLE_COULDNT_CONNECT, true, 0, leaky, "the proxy could not be reached"},
        {CURLE_COULDNT_RESOLVE_PROXY, true, 0, "Could not resolve proxy: user:s3cret@nowhere",
         "the proxy could not be reached"},
        {CURLE_UNSUPPORTED_PROTOCOL, true, 0, "Unsupported proxy scheme for 'ftp://user:s3cret@127.0.0.1:47960'",
         "the proxy address is not valid"},
        {CURLE_PROXY, true, 0, leaky, "the proxy refused the download"},
        {CURLE_RECV_ERROR, true, 407, "CONNECT tunnel failed, response 407",
         "the proxy asks for a user name and password"},
        {CURLE_RECV_ERROR, true, 403, leaky, "the proxy refused the download (HTTP status 403)"},
        {CURLE_SSL_CONNECT_ERROR, true, 200, leaky,
         string("through the proxy: ") + curl_easy_strerror(CURLE_SSL_CONNECT_ERROR)},
        {CURLE_OPERATION_TIMEDOUT, true, 0, leaky,
         string("through the proxy: ") + curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)},
    };
    for (const Case& c : cases) {
        string text = transfer_failure_text(c.code, c.via_proxy, c.proxy_status, c.curl_text);
        EXPECT_EQ(text, c.expected) << c.curl_text;
        if (c.via_proxy) {
            EXPECT_EQ(text.find("s3cret"), string::npos) << text;
        }
    }
}

// The desktop settings, read through an in-memory settings backend.
class DownloadSystemProxy : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = g_settings_schema_source_get_default();
        if (!source_) GTEST_SKIP() << "no GSettings schemas installed";
        GSettingsSchema* schema = g_settings_schema_source_lookup(source_, "org.gnome.system.proxy", TRUE);
        if (!schema) GTEST_SKIP() << "org.gnome.system.proxy is not installed";
        g_settings_schema_unref(schema);
        backend_ = g_memory_settings_backend_new();
    }
    void TearDown() override {
        if (backend_) g_object_unref(backend_);
    }
    GSettings* settings(const char* id) {
        GSettingsSchema* schema = g_settings_schema_source_lookup(source_, id, TRUE);
        GSettings* s = g_settings_new_full(schema, backend_, nullptr);
        g_settings_schema_unref(schema);
        return s;
    }
    void set_proxy(const char* id, const char* host, int port) {
        GSettings* s = settings(id);
        g_settings_set_string(s, "host", host);
        g_settings_set_int(s, "port", port);
        g_object_unref(s);
    }

    GSettingsSchemaSource* source_ = nullptr;
    GSettingsBackend* backend_ = nullptr;
};

TEST_F(DownloadSystemProxy, ManualModeOnly) {
    set_proxy("org.gnome.system.proxy.http", "proxy.corp", 3128);
    EXPECT_FALSE(read_system_proxy_from(source_, backend_).has_value());  // mode "none"

    GSettings* root = settings("org.gnome.system.proxy");
    g_settings_set_string(root, "mode", "auto");
    EXPECT_FALSE(read_system_proxy_from(source_, backend_).has_value());

    g_settings_set_string(root, "mode", "manual");
    const char* hosts[] = {"localhost", "*.corp", "10/8", nullptr};
    g_settings_set_strv(root, "ignore-hosts", hosts);
    g_object_unref(root);
    auto proxy = read_system_proxy_from(source_, backend_);
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->http_proxy, "http://proxy.corp:3128");
    EXPECT_EQ(proxy->https_proxy, nullopt);  // no host
    EXPECT_EQ(proxy->exceptions, (std::vector<string>{"localhost", "*.corp", "10/8"}));
    EXPECT_FALSE(proxy->exclude_simple_hostnames);
}

TEST_F(DownloadSystemProxy, HostAndPortForms) {
    GSettings* root = settings("org.gnome.system.proxy");
    g_settings_set_string(root, "mode", "manual");
    g_object_unref(root);
    set_proxy("org.gnome.system.proxy.http", "::1", 8080);
    set_proxy("org.gnome.system.proxy.https", "secure.corp", 0);
    auto proxy = read_system_proxy_from(source_, backend_);
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->http_proxy, "http://[::1]:8080");
    EXPECT_EQ(proxy->https_proxy, "http://secure.corp");
}

TEST(DownloadSystemProxyMissing, NoSchemaSource) { EXPECT_FALSE(read_system_proxy_from(nullptr, nullptr)); }

}  // namespace
}  // namespace vyre::download
