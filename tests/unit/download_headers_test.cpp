// Request headers of a native download: trusted page, Referer along a
// redirect chain, cookies for IP hosts, header texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/url.h"
#include "fixtures.h"
#include "util/download_headers.h"

namespace vyre::download {
namespace {

using std::nullopt;
using std::optional;
using std::string;

using fixtures::url;

// Two nested rules: everything visible is also a header value, but not the reverse. A tab passes
// both, bytes above 0x7f pass as a header value only, and control characters such as CR, LF, NUL
// and 0x7f pass neither.
TEST(DownloadHeaderValue, Table) {
    struct Case {
        string value;
        bool header, visible;
    };
    // The NUL row gives its length, because a string built from the bare literal would stop after
    // "a".
    const std::vector<Case> cases{
        {"Mozilla/5.0 (X11)", true, true},
        {"a\tb", true, true},
        {"", true, true},
        {"caf\xC3\xA9", true, false},
        {"a\r\nX-Injected: 1", false, false},
        {"a\nb", false, false},
        {string("a\0b", 3), false, false},
        {"\x1f", false, false},
        {"\x7f", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_header_value(c.value), c.header) << c.value;
        EXPECT_EQ(is_visible_ascii(c.value), c.visible) << c.value;
    }
}

// The choice of encoding is made for the whole text: valid UTF-8 is kept as it is, and otherwise
// each byte becomes the character with that number, so E9 turns into é. The two readings are not
// mixed within one value, which is why a single FF at the end also changes how the C3 A9 before it
// is read.
TEST(DownloadHeaderBytes, Table) {
    struct Case {
        string bytes, text;
    };
    const std::vector<Case> cases{
        {"attachment; filename=a.txt", "attachment; filename=a.txt"},
        {"filename=\xE6\x8A\xA5.txt", "filename=报.txt"},
        {"filename=caf\xE9.txt", "filename=café.txt"},
        {"\xC3\xA9\xFF", "Ã©ÿ"},  // not valid as a whole: every byte is Latin-1
        {"\xFF\xFE", "ÿþ"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(header_bytes_to_string(c.bytes), c.text) << c.bytes;
}

TEST(DownloadHeaderBytes, LossyUtf8) {
    // The number of replacements is the point of this table. Bytes that begin a valid sequence but
    // stop short share one, while a byte that can neither start nor continue a valid sequence gets
    // its own. ED may not be followed by A0, so ED A0 80 gives three.
    const string r = "\uFFFD";
    struct Case {
        string bytes, text;
    };
    // The literal in the overlong row is split before "b" because b is a hex digit and would
    // otherwise be read as part of the \xAF escape.
    const std::vector<Case> cases{
        {"ok 报", "ok 报"},
        {"\xE6\x8A", r},                    // a cut sequence is one replacement
        {"a\xC0\xAF" "b", "a" + r + r + "b"},  // an overlong form is two
        {"\xED\xA0\x80", r + r + r},        // a surrogate
        {"\xF0\x9F\x98", r},
        {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_lossy(c.bytes), c.text);
}

// The reported address is accepted only if its scheme, host and port equal those of the window's
// current address, and that origin must be http or https: two identical file addresses still give
// nothing. The result is the normalised form of the reported address, with its query and fragment
// kept; referer_for removes the fragment later.
TEST(DownloadTrustedPage, Table) {
    struct Case {
        const char* name;
        optional<string> reported;
        optional<string> current;
        optional<string> expected;
    };
    const std::vector<Case> cases{
        {"same origin, normalised", "HTTPS://App.Example.com:443/page?x=1#f", "https://app.example.com/other",
         "https://app.example.com/page?x=1#f"},
        {"other host", "https://evil.test/", "https://app.example.com/", nullopt},
        {"other port", "https://app.example.com:8443/", "https://app.example.com/", nullopt},
        {"other scheme", "http://app.example.com/", "https://app.example.com/", nullopt},
        {"window not on http", "file:///index.html", "file:///index.html", nullopt},
        {"not absolute", "/relative/page", "https://app.example.com/", nullopt},
        {"nothing reported", nullopt, "https://app.example.com/", nullopt},
        {"no current address", "https://app.example.com/", nullopt, nullopt},
    };
    for (const Case& c : cases) {
        // A missing current address stays nullopt, and then no reported page can be accepted.
        optional<Url> current = c.current ? Url::parse(*c.current) : nullopt;
        EXPECT_EQ(trusted_page_url(c.reported, current), c.expected) << c.name;
    }
}

// Three outcomes: the address without credentials and fragment for the same origin, the origin
// with a slash for another one, and nothing when going from https to http. The last holds even on
// the same host, and a source or target that is not http or https also gives nothing.
TEST(DownloadReferer, Policy) {
    struct Case {
        const char* name;
        optional<string> source;
        const char* target;
        optional<string> expected;
    };
    const std::vector<Case> cases{
        {"same origin: whole address without credentials and fragment", "https://user:pw@a.com/p?q=1#frag",
         "https://a.com/file.zip", "https://a.com/p?q=1"},
        {"other origin: origin and /", "https://a.com/p?q=1", "https://cdn.b.com/f", "https://a.com/"},
        {"other origin keeps the port", "http://a.com:8080/p", "http://b.com/f", "http://a.com:8080/"},
        {"IPv6 origin", "http://[::1]:8080/p", "http://127.0.0.1/f", "http://[::1]:8080/"},
        {"http to https", "http://a.com/p", "https://a.com/f", "http://a.com/"},
        {"https to http", "https://a.com/p", "http://a.com/f", nullopt},
        {"https to http elsewhere", "https://a.com/p", "http://b.com/f", nullopt},
        {"source not http", "ftp://a.com/p", "https://a.com/f", nullopt},
        {"target not http", "https://a.com/p", "ftp://a.com/f", nullopt},
        {"source not an address", "not a url", "https://a.com/f", nullopt},
        {"no source", nullopt, "https://a.com/f", nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(referer_for(c.source, url(c.target)), c.expected) << c.name;
}

// Each hop's referrer source is the Referer the previous hop sent, as the
// download command does it.
std::vector<optional<string>> referers_along(optional<string> source, const std::vector<const char*>& hops) {
    std::vector<optional<string>> sent;
    for (const char* hop : hops) {
        // Stays empty when the built headers hold no Referer, so a hop that sends none is recorded
        // as nullopt and not left out of the list.
        optional<string> referer;
        for (const auto& [name, value] : build_download_headers(nullopt, nullopt, source, url(hop))) {
            if (name == "Referer") referer = value;
        }
        sent.push_back(referer);
        // What was sent replaces the source, so a later hop can't get back more than an earlier
        // one revealed. Once a hop sends nothing, or sends a value that is not visible ASCII, the
        // source is gone for the rest of the chain.
        source = referer && is_visible_ascii(*referer) ? referer : nullopt;
    }
    return sent;
}

TEST(DownloadReferer, RedirectChain) {
    struct Case {
        const char* name;
        string page;
        std::vector<const char*> hops;
        std::vector<optional<string>> expected;
    };
    const std::vector<Case> cases{
        {"full address while on the page's origin, then cut for good",
         "https://app.example.com/page?id=7#section",
         {"https://app.example.com/dl", "https://cdn.other.net/file", "https://app.example.com/back"},
         {"https://app.example.com/page?id=7", "https://app.example.com/", "https://app.example.com/"}},
        {"dropped on the way to http, dropped after",
         "https://app.example.com/page",
         {"http://files.example.com/f", "https://app.example.com/f"},
         {nullopt, nullopt}},
    };
    for (const Case& c : cases) EXPECT_EQ(referers_along(c.page, c.hops), c.expected) << c.name;
}

// A value that is not a valid header value drops its own header and leaves the others in place.
// The test is the wider rule that admits tabs and UTF-8, not the visible ASCII one.
TEST(DownloadBuildHeaders, OrderAndValidity) {
    const Url target = url("https://a.com/f");
    const optional<string> page = "https://a.com/page";
    using H = Headers;
    struct Case {
        const char* name;
        optional<string> cookie, agent, source;
        H expected;
    };
    const std::vector<Case> cases{
        {"all three in order", "a=1; b=2", "Agent/1", page,
         H{{"Cookie", "a=1; b=2"}, {"User-Agent", "Agent/1"}, {"Referer", "https://a.com/page"}}},
        {"none", nullopt, nullopt, nullopt, H{}},
        {"user agent with a line break", nullopt, "Agent\r\nX-Evil: 1", page, H{{"Referer", "https://a.com/page"}}},
        {"cookie with a line break", "a=1\nb=2", "Agent/1", nullopt, H{{"User-Agent", "Agent/1"}}},
        {"tab and UTF-8 are header values", "a=\xC3\xA9", "Agent\t1", nullopt,
         H{{"Cookie", "a=\xC3\xA9"}, {"User-Agent", "Agent\t1"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(build_download_headers(c.cookie, c.agent, c.source, target), c.expected) << c.name;
}

TEST(DownloadIpHost, Table) {
    struct Case {
        const char* host;
        bool ip;
    };
    const std::vector<Case> cases{
        {"127.0.0.1", true},  {"[::1]", true},     {"::1", true},       {"192.168.1.20", true},
        {"example.com", false}, {"1.2.3", false},  {"256.1.1.1", false}, {"fe80::1%eth0", false},
        {"[::1", true},       {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_ip_host(c.host), c.ip) << c.host;
}

// The value is always "v", so the expected headers below show which cookies were chosen and in
// what order. By default a cookie is not secure and has no expiry.
CookieRecord cookie(const char* name, optional<string> domain, optional<string> path, bool secure = false,
                    optional<std::int64_t> expires = nullopt) {
    return CookieRecord{name, "v", std::move(domain), std::move(path), secure, expires};
}

// Keeps the cookies whose domain is the target's IP address, ignoring a leading dot and the
// target's port, and drops those without a domain. Secure cookies need https. With now at 1000, an
// expiry of 1000 is already past and 1001 is not; an expiry of 0 is a past time too, not a mark
// for "no expiry".
TEST(DownloadIpCookies, Filter) {
    const std::int64_t now = 1000;
    const std::vector<CookieRecord> store{
        cookie("root", "127.0.0.1", "/"),
        cookie("app", ".127.0.0.1", "/app"),
        cookie("other_ip", "127.0.0.2", "/"),
        cookie("named", "localhost", "/"),
        cookie("no_domain", nullopt, "/"),
        cookie("secure", "127.0.0.1", "/", true),
        cookie("expired", "127.0.0.1", "/", false, 1000),
        cookie("zero_expiry", "127.0.0.1", "/", false, 0),
        cookie("fresh", "127.0.0.1", nullopt, false, 1001),
        cookie("app_dir", "127.0.0.1", "/app/"),
        cookie("odd_path", "127.0.0.1", "app"),
        cookie("v6", "[::1]", "/"),
    };
    struct Case {
        const char* target;
        optional<string> expected;
    };
    // Longer stored paths come first: /app/ (5), /app (4), app (3), / (1), then no path (0), with
    // equal lengths in store order, as root before secure. The path /app covers /app and /app/x
    // but not /application, and /app/ does not cover /app. A path without a leading slash matches
    // like /, yet is still sorted by its own length.
    const std::vector<Case> cases{
        {"http://127.0.0.1/app/x", "app_dir=v; app=v; odd_path=v; root=v; fresh=v"},
        {"http://127.0.0.1/app", "app=v; odd_path=v; root=v; fresh=v"},
        {"http://127.0.0.1/application", "odd_path=v; root=v; fresh=v"},
        {"https://127.0.0.1/", "odd_path=v; root=v; secure=v; fresh=v"},
        {"http://[::1]:8080/", "v6=v"},
        {"http://127.0.0.3/", nullopt},
        {"http://example.com/", nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ip_host_cookie_header(store, url(c.target), now), c.expected) << c.target;
    // A negative time gives no header at all, even though "root" has no expiry and would match
    // this target.
    EXPECT_EQ(ip_host_cookie_header(store, url("http://127.0.0.1/"), -1), nullopt);
}

// Joining does no filtering by domain, so cookies without one are fine here. An empty list gives
// nullopt and not an empty header, and a value with a line break must not reach the header.
TEST(DownloadIpCookies, Join) {
    EXPECT_EQ(join_cookies({}), nullopt);
    EXPECT_EQ(join_cookies({cookie("a", nullopt, nullopt), cookie("b", nullopt, nullopt)}), "a=v; b=v");
    CookieRecord bad = cookie("a", nullopt, nullopt);
    bad.value = "x\r\nSet-Cookie: y";
    EXPECT_EQ(join_cookies({bad}), nullopt);
}

// A code without a known reason phrase keeps its number and gets a fixed placeholder, so the text
// is never just a bare number.
TEST(DownloadStatusText, Table) {
    struct Case {
        long code;
        const char* text;
    };
    const std::vector<Case> cases{
        {404, "404 Not Found"}, {302, "302 Found"},     {200, "200 OK"},
        {308, "308 Permanent Redirect"}, {503, "503 Service Unavailable"},
        {599, "599 <unknown status code>"}, {299, "299 <unknown status code>"},
    };
    for (const Case& c : cases) EXPECT_EQ(status_text(c.code), c.text);
}

}  // namespace
}  // namespace vyre::download
