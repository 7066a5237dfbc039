// The program's one URL type: parsing, normalising, resolving, origins.
#include "base/url.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fixtures.h"

namespace vyre {
namespace {

using std::nullopt;
using std::optional;
using std::string;

using fixtures::url;

// Scheme and host come out in lower case, a scheme's default port is dropped, and an empty path
// after a host becomes "/". An IPv6 host prints with brackets but host() gives it without them.
TEST(Url, ParseAndNormalise) {
    struct Case {
        const char* text;
        const char* normal;  // nullptr: not an absolute address
        const char* host;
        int port;
    };
    // In "x:/a/..//b" the ".." removes "a" and leaves "//b", which would read as a host; "x:/a//b"
    // begins with a single slash and stays. The host ".%25535" decodes to ".%535", where "%53"
    // could be decoded a second time.
    std::vector<Case> cases{
        {"https://Example.com", "https://example.com/", "example.com", -1},
        {"HTTP://example.com:80/a", "http://example.com/a", "example.com", -1},
        {"http://localhost:3000/x?y#z", "http://localhost:3000/x?y#z", "localhost", 3000},
        {"http://[::1]:8080/", "http://[::1]:8080/", "::1", 8080},
        {"mailto:someone@example.com", "mailto:someone@example.com", "", -1},
        {"about:blank", "about:blank", "", -1},
        {"example.com", nullptr, "", -1},
        {"", nullptr, "", -1},
        {"http://exa mple.com/", nullptr, "", -1},
        // Without a host, a path that dot segments leave starting "//"
        // would print as an address with a host.
        {"fi:/..///wd", nullptr, "", -1},
        {"x:/.//a", nullptr, "", -1},
        {"x:/a/..//b", nullptr, "", -1},
        {"x:/a//b", "x:/a//b", "", -1},
        // A host decoded into a character that ends or splits a host would
        // print as another address: a user "a" at "b.com", a path "/b".
        {"http://a%40b.com/", nullptr, "", -1},
        {"http://a%2fb/", nullptr, "", -1},
        {"http://a%23b/", nullptr, "", -1},
        {"http://a%3ab/", nullptr, "", -1},
        {"http://.%25535/", nullptr, "", -1},
        {"http://[::1%25eth0]/", nullptr, "", -1},
        {"http://%C3%A9.com/", "http://xn--9ca.com/", "xn--9ca.com", -1},
    };
    for (const auto& c : cases) {
        auto url = Url::parse(c.text);
        // For a refused text the host and port columns are not looked at, as there is no Url to
        // ask.
        if (!c.normal) {
            EXPECT_FALSE(url) << c.text;
            continue;
        }
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->text(), c.normal) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->port().value_or(-1), c.port) << c.text;
    }
}

TEST(Url, PathIsThePathOfTheText) {
    // The path read back from the printed text is the path: dot segments
    // that leave nothing give "/" where an empty path prints as "/".
    for (const char* text : {"wss:./", "ws:a/..", "https://a.com/.", "wss:", "ftp:./", "x:./a"}) {
        auto url = Url::parse(text);
        ASSERT_TRUE(url) << text;
        // Parsing the printed text again supplies the expected path, so the table needs inputs
        // alone. A path that changed between the two would mean that path() and text() disagree.
        auto again = Url::parse(url->text());
        ASSERT_TRUE(again) << text;
        EXPECT_EQ(url->path(), again->path()) << text << " -> " << url->text();
    }
}

// For "../z" on "/x/y" the last segment is dropped to give "/x/", ".." removes "x", and "/z" is
// left. In "x:/a" with "..//b" the same steps leave "//b" without a host, which is refused as it
// is in parsing.
TEST(Url, Resolve) {
    struct Case {
        const char* base;
        const char* reference;
        optional<string> expected;
    };
    const std::vector<Case> cases{
        {"https://a.com/x/y?q=1", "../z", "https://a.com/z"},
        {"https://a.com/x/y", "?p=2", "https://a.com/x/y?p=2"},
        {"https://a.com/x/y", "//cdn.b.com/f", "https://cdn.b.com/f"},
        {"https://a.com/x/y", "/root#top", "https://a.com/root#top"},
        {"https://a.com/x/y", "HTTP://Other.COM:80/f", "http://other.com/f"},
        {"https://a.com/x/y", "ftp://files.b.com/f", "ftp://files.b.com/f"},
        {"https://a.com/x/y", "http://", nullopt},
        {"https://a.com/x/y", "https://[::1", nullopt},
        {"x:/a", "..//b", nullopt},
        {"x:/a/b", "./c", "x:/a/c"},
    };
    // A refusal is an answer, not a complaint in the log.
    int complaints = 0;
    // GLib wants a plain function pointer, which a lambda without captures can become. The counter
    // therefore travels as the user data pointer.
    guint handler = g_log_set_handler(
        "GLib", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer count) { ++*static_cast<int*>(count); }, &complaints);
    for (const Case& c : cases) {
        auto r = url(c.base).resolve(c.reference);
        EXPECT_EQ(r ? optional<string>(r->text()) : nullopt, c.expected) << c.base << " + " << c.reference;
    }
    // The handler holds the address of complaints, so it has to go before that variable does. The
    // loop uses EXPECT_EQ, which does not return on a mismatch, and so this line is still reached.
    g_log_remove_handler("GLib", handler);
    EXPECT_EQ(complaints, 0);
}

// An origin has no trailing slash and no default port. Cleaning drops the user info and the
// fragment but keeps the query, and an empty fragment loses its "#" too.
TEST(Url, OriginAndParts) {
    struct Case {
        const char* address;
        string origin, cleaned;
    };
    const std::vector<Case> cases{
        {"HTTPS://User:Pw@A.com:443/p?q=1#frag", "https://a.com", "https://a.com/p?q=1"},
        {"http://a.com:8080", "http://a.com:8080", "http://a.com:8080/"},
        {"http://[::1]:8080/x#f", "http://[::1]:8080", "http://[::1]:8080/x"},
        {"https://u@b.org/#", "https://b.org", "https://b.org/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(url(c.address).origin(), c.origin) << c.address;
        EXPECT_EQ(url(c.address).without_credentials_and_fragment().text(), c.cleaned) << c.address;
    }
    Url full = url("https://user:pw@a.com/p?q=1#frag");
    EXPECT_EQ(full.userinfo(), "user:pw");
    EXPECT_EQ(full.query(), "q=1");
    EXPECT_EQ(full.fragment(), "frag");
    // A missing query is nullopt, not an empty string.
    EXPECT_EQ(url("https://a.com/").query(), nullopt);
}

// Scheme, host and port must all agree after normalising, so ":443" equals no port under https.
// Two file addresses are not the same origin, although neither has a host or port to differ in.
TEST(Url, SameOrigin) {
    struct Case {
        const char *a, *b;
        bool same;
    };
    const std::vector<Case> cases{
        {"https://a.com/x", "https://A.com:443/y?z", true},
        {"https://a.com/", "http://a.com/", false},
        {"https://a.com/", "https://a.com:8443/", false},
        {"https://a.com/", "https://www.a.com/", false},
        {"file:///a", "file:///b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(url(c.a).same_origin(url(c.b)), c.same) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace vyre
