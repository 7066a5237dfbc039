// Which addresses count as the site's own, as the link policy counts them.
#include "app/window/internal_address.h"

#include <gtest/gtest.h>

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
}

}  // namespace
}  // namespace vyre::window
