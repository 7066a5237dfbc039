// An extension's host permissions reach the addresses their patterns take.
#include "app/extensions/host_permissions.h"

#include <gtest/gtest.h>

namespace vyre::extensions {
namespace {

TEST(MatchPatternTakes, OriginAndPathWithItsQuery) {
    struct Case {
        const char* pattern;
        const char* url;
        bool takes;
    } cases[] = {
        {"<all_urls>", "http://127.0.0.1:47801/a?b", true},
        {"<all_urls>", "webkit-extension://other/page.html", false},
        {"*://*/*", "https://a.test/", true},
        {"http://127.0.0.1/*", "http://127.0.0.1:47801/page", true},  // no port: any port
        {"https://*.a.test/*", "https://x.a.test/deep/path", true},
        {"https://*.a.test/*", "https://evila.test/", false},
        {"https://a.test/docs/*", "https://a.test/docs/one", true},
        {"https://a.test/docs/*", "https://a.test/other", false},
        {"https://a.test/docs/*", "https://a.test/docs", false},
        {"https://a.test/search*", "https://a.test/search?q=1", true},  // the query counts
        {"https://a.test/", "https://a.test/", true},
        {"https://a.test/", "https://a.test/?q", false},
        {"https://a.test/*", "https://a.test.evil/", false},
        {"https://a.test", "https://a.test/", false},  // no path: no pattern
        {"not a pattern", "https://a.test/", false},
    };
    for (const Case& c : cases) {
        auto url = Url::parse(c.url);
        // Ends the test when a row's address does not parse, before the next line dereferences it.
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(match_pattern_takes(c.pattern, *url), c.takes) << c.pattern << " " << c.url;
    }
}

TEST(HostPermitted, GrantedAndOptionalHostPatternsCountAndApiPermissionsDoNot) {
    ExtensionManifest manifest;
    // Neither name is a host pattern. The c.test address below matches neither host list, so its
    // refusal shows that these two open no host.
    manifest.permissions = {"cookies", "tabs"};
    manifest.host_permissions = {"https://a.test/*"};
    manifest.optional_host_permissions = {"https://*.b.test/*"};
    EXPECT_TRUE(host_permitted(manifest, *Url::parse("https://a.test/x")));
    EXPECT_TRUE(host_permitted(manifest, *Url::parse("https://c.b.test/")));
    EXPECT_FALSE(host_permitted(manifest, *Url::parse("https://c.test/")));
    // A manifest that lists nothing reaches nothing, not even the address granted above.
    EXPECT_FALSE(host_permitted(ExtensionManifest{}, *Url::parse("https://a.test/x")));
}

}  // namespace
}  // namespace vyre::extensions
