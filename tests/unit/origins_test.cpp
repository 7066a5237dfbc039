// The origins of the configured web windows and the pattern that checks them.
#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <libpsl.h>

#include "app/config/origins.h"
#include "base/url.h"
#include "shell/origin_pattern.h"

namespace vyre::config {
namespace {

using Patterns = std::vector<std::string>;

// The type is "web" or "local" in these tests; the address of a local window is never parsed as a
// web address.
struct Win {
    const char* type;
    const char* url;
};

// Only the two fields the origin rules need are filled in, and the rest of each WindowConfig keeps
// its defaults. The order of the windows is kept because the order of the patterns follows from
// it.
VyreConfig with_windows(const std::vector<Win>& windows) {
    VyreConfig c;
    for (const Win& w : windows) {
        WindowConfig wc;
        wc.url_type = w.type;
        wc.url = w.url;
        c.windows.push_back(wc);
    }
    return c;
}

// Each web window gives the pattern of its own origin, followed by its www or apex twin if it has
// one. A pattern already in the list is not added again, so the first window to name an origin
// fixes its place.
TEST(ConfiguredOrigins, Table) {
    const std::string hostname = "Remote IPC requires a hostname";
    const std::string literal = "Remote IPC requires a literal HTTP or HTTPS origin";
    struct Case {
        const char* name;
        std::vector<Win> windows;
        Patterns patterns;                // expected when error is empty
        std::optional<std::string> error;  // the exact message
    };
    std::vector<Case> cases{
        {"apex gets its www twin", {{"web", "https://example.com/"}},
         {"https://example.com/*", "https://www.example.com/*"}, {}},
        {"www gets its apex", {{"web", "https://www.example.com/app"}},
         {"https://www.example.com/*", "https://example.com/*"}, {}},
        {"sub-domain: no twin", {{"web", "https://app.example.com/"}}, {"https://app.example.com/*"}, {}},
        {"www of a sub-domain: no twin", {{"web", "https://www.app.example.com/"}},
         {"https://www.app.example.com/*"}, {}},
        {"apex under a two-part suffix", {{"web", "https://example.co.uk/"}},
         {"https://example.co.uk/*", "https://www.example.co.uk/*"}, {}},
        {"a public suffix is no registrable domain", {{"web", "https://github.io/"}}, {"https://github.io/*"}, {}},
        {"www of a public suffix: no twin", {{"web", "https://www.github.io/"}}, {"https://www.github.io/*"}, {}},
        {"localhost with port: no twin", {{"web", "http://localhost:3000/"}}, {"http://localhost:3000/*"}, {}},
        {"twin keeps scheme and port", {{"web", "http://example.com:8080/x"}},
         {"http://example.com:8080/*", "http://www.example.com:8080/*"}, {}},
        {"default port and case dropped", {{"web", "HTTPS://Example.COM:443/"}},
         {"https://example.com/*", "https://www.example.com/*"}, {}},
        {"IPv4: only itself", {{"web", "https://192.168.1.10/"}}, {"https://192.168.1.10/*"}, {}},
        {"bracketed IPv6 with port: escaped, only itself", {{"web", "https://[2001:db8::1]:8443/"}},
         {"https://[2001\\:db8\\:\\:1]:8443/*"}, {}},
        {"loopback IPv6", {{"web", "http://[::1]/"}}, {"http://[\\:\\:1]/*"}, {}},
        {"trailing dot: no twin", {{"web", "https://example.com./"}}, {"https://example.com./*"}, {}},
        {"same host twice kept once", {{"web", "https://example.com/"}, {"web", "https://example.com/other"}},
         {"https://example.com/*", "https://www.example.com/*"}, {}},
        {"www and apex windows kept once", {{"web", "https://www.example.com/"}, {"web", "https://example.com/"}},
         {"https://www.example.com/*", "https://example.com/*"}, {}},
        {"order of the windows", {{"web", "https://b.example.org/"}, {"web", "https://a.example.org/"}},
         {"https://b.example.org/*", "https://a.example.org/*"}, {}},
        {"local windows skipped", {{"local", "index.html"}, {"web", "https://app.example.com/"}},
         {"https://app.example.com/*"}, {}},
        {"only local windows: empty list", {{"local", "index.html"}, {"local", "docs/a.html"}}, {}, {}},
        {"an invalid url in a local window is not read", {{"local", "https:///x"}}, {}, {}},
        {"no windows: empty list", {}, {}, {}},
        {"ftp", {{"web", "ftp://example.com/"}}, {}, literal},
        // Url refuses an http(s) address without a host: the parse error.
        {"https without host", {{"web", "https:///x"}}, {}, "Invalid window address 'https:///x': not an absolute address"},
        {"not an address", {{"web", "example.com"}}, {}, "Invalid window address 'example.com': not an absolute address"},
        // A file address parses without a host: the hostname error comes first.
        {"file address", {{"web", "file:///tmp/index.html"}}, {}, hostname},
        {"host with *", {{"web", "https://*.example.com/"}}, {}, literal},
        {"host with (", {{"web", "https://ex(a)mple.com/"}}, {}, literal},
        {"host with {", {{"web", "https://ex{a}mple.com/"}}, {}, literal},
        {"host with an escaped *", {{"web", "https://exa%2Ample.com/"}}, {}, literal},
        {"first error ends it", {{"web", "https://example.com/"}, {"web", "ftp://example.com/"}}, {}, literal},
    };
    for (const Case& c : cases) {
        auto got = configured_origin_patterns(with_windows(c.windows));
        // When an error is expected the patterns column is not looked at. An error in a later
        // window discards what the earlier ones gave: the last row starts with a good address and
        // still yields no list.
        if (c.error) {
            ASSERT_FALSE(got.ok()) << c.name;
            EXPECT_EQ(got.error(), *c.error) << c.name;
        } else {
            // The list is dereferenced below, so a failure has to leave the test here.
            ASSERT_TRUE(got.ok()) << c.name << ": " << got.error();
            EXPECT_EQ(*got, c.patterns) << c.name;
            // The patterns are written by the configuration code and read by OriginPattern, and
            // this line holds the two to one syntax. An IPv6 host written without its escapes, for
            // example, would be refused here.
            for (const auto& p : *got) EXPECT_TRUE(shell::OriginPattern::parse(p)) << c.name << ": " << p;
        }
    }
}

// True means exactly one label in front of a public suffix: example.co.uk stands on co.uk, and
// foo.github.io on github.io. One label more, as in app.example.com, gives false, which is what
// leaves sub-domains without a twin.
TEST(ConfiguredOrigins, RegistrableDomain) {
    EXPECT_TRUE(is_registrable_domain("example.com"));
    EXPECT_TRUE(is_registrable_domain("Example.COM"));
    EXPECT_TRUE(is_registrable_domain("example.co.uk"));
    EXPECT_TRUE(is_registrable_domain("foo.github.io"));
    EXPECT_FALSE(is_registrable_domain("app.example.com"));
    EXPECT_FALSE(is_registrable_domain("example.com."));
    EXPECT_FALSE(is_registrable_domain("com"));
    EXPECT_FALSE(is_registrable_domain("co.uk"));
    EXPECT_FALSE(is_registrable_domain("github.io"));
    EXPECT_FALSE(is_registrable_domain("localhost"));
    EXPECT_FALSE(is_registrable_domain(""));
}

// origin_pattern only puts the text together and escapes colons in the host; it refuses nothing.
// The port argument brings its own colon, and an empty one means no port.
TEST(ConfiguredOrigins, PatternTextAndAdding) {
    EXPECT_EQ(origin_pattern("https", "example.com", ""), "https://example.com/*");
    EXPECT_EQ(origin_pattern("http", "localhost", ":8080"), "http://localhost:8080/*");
    EXPECT_EQ(origin_pattern("https", "[::1]", ":1"), "https://[\\:\\:1]:1/*");

    Patterns list;
    ASSERT_TRUE(add_origin_pattern("https", "example.com", "", list).ok());
    ASSERT_TRUE(add_origin_pattern("http", "example.com", ":81", list).ok());
    // Adding a pattern that is already there succeeds and leaves the list as it was, so callers
    // need not look for duplicates first.
    ASSERT_TRUE(add_origin_pattern("https", "example.com", "", list).ok());
    EXPECT_EQ(list, (Patterns{"https://example.com/*", "http://example.com:81/*"}));

    // The port must have digits after its colon, so ":" alone is refused as well as ":x". An IPv6
    // host has to come in its brackets.
    for (auto [scheme, host, port] : std::vector<std::array<const char*, 3>>{
             {"https", "", ""}, {"https", "a*b.com", ""}, {"", "example.com", ""}, {"https", "::1", ""},
             {"https", "example.com", ":x"}, {"https", "example.com", ":"}, {"https", "ex ample.com", ""}}) {
        auto added = add_origin_pattern(scheme, host, port, list);
        ASSERT_FALSE(added.ok()) << scheme << " " << host << " " << port;
        EXPECT_EQ(added.error(), "Invalid remote origin pattern '" + origin_pattern(scheme, host, port) + "'");
    }
    // The refused patterns were checked before being stored, so the list still has its two
    // entries.
    EXPECT_EQ(list.size(), 2u);
}

// Which list libpsl gives this machine; the table above holds for either.
TEST(ConfiguredOrigins, SuffixListSource) {
    // The result may be null, in which case psl_builtin serves instead; that is why both the
    // report and the release below test it.
    const psl_ctx_t* latest = psl_latest(nullptr);
    RecordProperty("psl_source", latest ? "psl_latest (system list or built-in, the newer)" : "psl_builtin");
    // A null character pointer must not be streamed, hence the check on the file name and the
    // "(none)" in its place.
    std::cout << "[ psl ] psl_latest " << (latest ? "loaded" : "failed; psl_builtin used")
              << "; distribution file " << (psl_dist_filename() ? psl_dist_filename() : "(none)") << "\n";
    // The context from psl_latest belongs to the caller. psl_free takes a pointer to non-const, so
    // the const added above has to be cast away.
    if (latest) psl_free(const_cast<psl_ctx_t*>(latest));
    // This is the one real check here. psl_builtin returns null when libpsl was built without its
    // own list, and there would then be nothing to fall back on.
    EXPECT_NE(psl_builtin(), nullptr);
}

}  // namespace
}  // namespace vyre::config

namespace vyre::shell {
namespace {

TEST(OriginPattern, Matches) {
    struct Case {
        const char* pattern;
        const char* address;
        bool matches;
    };
    std::vector<Case> cases{
        {"https://example.com/*", "https://example.com/", true},
        {"https://example.com/*", "https://example.com/deep/path?q=1#f", true},
        {"https://example.com/*", "https://user@example.com/", true},
        {"https://Example.COM/*", "https://example.com/", true},
        {"https://example.com/*", "https://EXAMPLE.com/", true},
        {"https://example.com/*", "https://example.com.evil.net/", false},
        {"https://example.com/*", "https://evilexample.com/", false},
        {"https://example.com/*", "https://www.example.com/", false},
        {"https://www.example.com/*", "https://example.com/", false},
        {"https://example.com/*", "https://xample.com/", false},
        {"https://example.com/*", "http://example.com/", false},
        {"https://example.com/*", "wss://example.com/", false},
        {"https://example.com/*", "https://example.com:8443/", false},
        {"https://example.com:8443/*", "https://example.com/", false},
        {"https://example.com:8443/*", "https://example.com:8443/x", true},
        {"http://localhost:3000/*", "http://localhost:3000/p", true},
        {"http://localhost:3000/*", "http://localhost:3001/", false},
        {"http://localhost:3000/*", "http://localhost/", false},
        // The scheme's own port is no port, written or not, on either side.
        {"https://example.com/*", "https://example.com:443/", true},
        {"https://example.com:443/*", "https://example.com/", true},
        {"http://example.com:80/*", "http://example.com/", true},
        {"http://example.com:443/*", "http://example.com/", false},
        {"https://[\\:\\:1]:8080/*", "https://[::1]:8080/", true},
        {"https://[\\:\\:1]:8080/*", "https://[::1]/", false},
        {"https://[\\:\\:1]:8080/*", "https://[::2]:8080/", false},
        {"https://[2001\\:DB8\\:\\:1]/*", "https://[2001:db8::1]/", true},
        {"https://[\\:\\:1]/*", "https://localhost/", false},
    };
    for (const Case& c : cases) {
        // Both texts must parse before they can be compared. ASSERT keeps a refused one from being
        // dereferenced, and from passing for a mere mismatch.
        auto pattern = OriginPattern::parse(c.pattern);
        ASSERT_TRUE(pattern) << c.pattern;
        auto address = Url::parse(c.address);
        ASSERT_TRUE(address) << c.address;
        EXPECT_EQ(pattern->matches(*address), c.matches) << c.pattern << " against " << c.address;
    }
}

TEST(OriginPattern, Parse) {
    struct Case {
        const char* text;
        bool ok;
        // Refused rows leave these at their defaults, since nothing is compared once the text is
        // known not to parse.
        const char* scheme = "";
        const char* host = "";
        std::optional<int> port = std::nullopt;
    };
    std::vector<Case> cases{
        {"https://example.com/*", true, "https", "example.com"},
        {"HTTP://Example.com:8080/*", true, "http", "example.com", 8080},
        {"https://[\\:\\:1]:8080/*", true, "https", "::1", 8080},
        {"https://example.com:443/*", true, "https", "example.com"},
        {"https://example.com./*", true, "https", "example.com."},
        {"https://example.com", false},
        {"https://example.com/", false},
        {"https://example.com/x/*", false},
        {"https://example.com/**", false},
        {"https://*.example.com/*", false},
        {"https://exa?mple.com/*", false},
        {"https://ex(a)mple.com/*", false},
        {"https://ex{a}mple.com/*", false},
        {"https://ex\\ample.com/*", false},
        {"https://ex ample.com/*", false},
        {"https://user@example.com/*", false},
        {"https:///*", false},
        {"://example.com/*", false},
        {"1https://example.com/*", false},
        {"https:/example.com/*", false},
        {"https://example.com:/*", false},
        {"https://example.com:8o/*", false},
        {"https://example.com:0/*", false},
        {"https://example.com:65536/*", false},
        {"https://example.com:1:2/*", false},
        {"https://example.com\\:80/*", false},
        {"https://[::1]/*", false},           // colons inside the brackets must be escaped
        {"https://\\:\\:1/*", false},          // IPv6 must be bracketed
        {"https://[\\:\\:1/*", false},         // no closing bracket
        {"https://[example.com]/*", false},    // brackets hold an IPv6 literal only
        {"https://[\\:\\:1]x/*", false},
    };
    for (const Case& c : cases) {
        auto p = OriginPattern::parse(c.text);
        // This also guards the fields below: past it, p is empty only where the row expects that,
        // and the next line skips those rows.
        ASSERT_EQ(p.has_value(), c.ok) << c.text;
        if (!p) continue;
        EXPECT_EQ(p->scheme, c.scheme) << c.text;
        EXPECT_EQ(p->host, c.host) << c.text;
        // The port is compared as an optional: a pattern with :443 under https must give nullopt
        // here, not 443.
        EXPECT_EQ(p->port, c.port) << c.text;
    }
}

}  // namespace
}  // namespace vyre::shell
