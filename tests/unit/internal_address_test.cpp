// Which addresses count as the site's own, as the link policy counts them.
#include "app/window/internal_address.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/window/multi_part_suffixes.h"

namespace vyre::window {
namespace {

TEST(InternalAddress, FollowsTheLinkPolicy) {
    struct Case {
        const char* address;
        const char* configured;
        const char* pattern;
        bool internal;
    } cases[] = {
        {"https://mail.example.com/inbox", "https://example.com/", "", true},  // one root domain
        {"https://www.example.com/", "https://example.com/", "", true},
        {"http://127.0.0.1:47801/a", "http://127.0.0.1:47801/", "", true},
        {"http://127.0.0.2:47802/", "http://127.0.0.1:47801/", "", false},  // another loopback site
        {"https://example.org/", "https://example.com/", "", false},
        {"https://evil.co.uk/", "https://good.co.uk/", "", false},  // a multi-part suffix is no site
        {"https://a.good.co.uk/", "https://good.co.uk/", "", true},
        {"https://example.com.evil.net/", "https://example.com/", "", false},
        {"https://other.net/app/", "https://example.com/", "^https://other\\.net/app/", true},
        {"https://mail.example.com/", "https://example.com/", "^https://only\\.example\\.com/", false},
        {"https://mail.example.com/", "https://example.com/", "([", true},  // no pattern after all
        {"https://example.com/", "not an address", "", false},
        // An IP address is a site of its own, and of no other address.
        {"http://127.5.0.1/", "http://127.0.0.1/", "", false},
        {"http://10.9.0.1/", "http://192.168.0.1/", "", false},
        {"http://127.0.0.1:8080/x", "http://127.0.0.1/", "", true},
        {"http://[2001:db8::2]/", "http://[2001:db8::1]/", "", false},
        {"http://[2001:db8::1]:8080/", "http://[2001:DB8::1]/", "", true},
        {"http://[::ffff:127.0.0.2]/", "http://[::ffff:127.0.0.1]/", "", false},
        {"http://1.0.0.127.in-addr.arpa/", "http://127.0.0.1/", "", false},
    };
    for (const auto& c : cases) {
        auto address = Url::parse(c.address);
        ASSERT_TRUE(address) << c.address;
        EXPECT_EQ(is_internal_address(*address, c.configured, c.pattern), c.internal) << c.address << " " << c.pattern;
    }
    EXPECT_EQ(root_domain("A.B.Example.COM"), "example.com");
    EXPECT_EQ(root_domain("co.uk"), "co.uk");
    EXPECT_EQ(root_domain("localhost"), "localhost");
    EXPECT_EQ(root_domain("..."), "");
    for (auto [host, root] : {std::pair{"192.168.1.20", "192.168.1.20"}, {"10.0.0.1.", "10.0.0.1"},
                              {"0x7f.0.0.1", "0x7f.0.0.1"}, {"2001:DB8::1", "2001:db8::1"}, {"[::1]", "[::1]"},
                              {"::ffff:127.0.0.1", "::ffff:127.0.0.1"}, {"in-addr.arpa", "in-addr.arpa"}})
        EXPECT_EQ(root_domain(host), root) << host;
}

// The list comes from the page script at build time: whole, and each name of
// it cutting root domains as a suffix does.
TEST(InternalAddress, MultiPartSuffixesFromThePageScript) {
    const auto suffixes = multi_part_suffixes();
    for (const char* known : {"co.uk", "com.au", "co.jp", "github.io", "pages.dev"})
        EXPECT_NE(std::find(suffixes.begin(), suffixes.end(), known), suffixes.end()) << known;
    for (std::string_view suffix : suffixes) {
        const std::string name(suffix);
        EXPECT_EQ(root_domain(name), name);
        EXPECT_EQ(root_domain("site." + name), "site." + name);
        EXPECT_EQ(root_domain("www.site." + name), "site." + name);
    }
    EXPECT_EQ(root_domain("www.site.example.io"), "example.io");
}

// The last address: the site's own, on its own scheme and port.
TEST(InternalAddress, OwnSiteAddressesKeepTheSchemeAndPort) {
    struct Case {
        const char* address;
        const char* configured;
        const char* pattern;
        bool own;
    } cases[] = {
        {"https://127.0.0.1:48732/inbox", "https://127.0.0.1:48732/", "", true},
        {"http://127.0.0.1:48731/", "https://127.0.0.1:48732/", "", false},  // plain http on another port
        {"http://127.0.0.1:48732/", "https://127.0.0.1:48732/", "", false},
        {"https://127.0.0.1:48731/", "https://127.0.0.1:48732/", "", false},
        {"http://127.0.0.1:47802/", "http://127.0.0.1:47801/", "", false},
        {"https://www.example.com/a", "https://example.com/", "", true},    // the "www." twin
        {"https://mail.example.com/a", "https://example.com/", "", true},   // one root domain, as links go
        {"http://www.example.com/a", "https://example.com/", "", false},
        {"https://www.example.com:8443/", "https://example.com/", "", false},
        {"https://example.com:443/a", "https://example.com/", "", true},     // the scheme's own port
        {"https://example.com/a", "https://example.com:443/", "", true},
        {"https://example.org/", "https://example.com/", "", false},
        {"https://other.net/app/", "https://example.com/", "^https://other\\.net/app/", true},
        {"http://other.net/app/", "https://example.com/", "^https?://other\\.net/app/", false},
        {"https://example.com/", "not an address", "", false},
    };
    for (const auto& c : cases) {
        auto address = Url::parse(c.address);
        ASSERT_TRUE(address) << c.address;
        EXPECT_EQ(is_own_site_address(*address, c.configured, c.pattern), c.own) << c.address << " " << c.configured;
    }
}

}  // namespace
}  // namespace vyre::window
