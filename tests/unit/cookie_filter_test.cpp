// What an extension's cookies calls see and make.
#include "app/extensions/cookie_filter.h"

#include <gtest/gtest.h>

namespace vyre::extensions {
namespace {

using nlohmann::json;

// Builds a session cookie, as no expiry is set. A leading dot in the domain makes it a domain
// cookie; without one it belongs to that host alone.
shell::Cookie cookie(const char* name, const char* domain, const char* path = "/", bool secure = false) {
    shell::Cookie c;
    c.name = name;
    c.value = "v";
    c.domain = domain;
    c.path = path;
    c.secure = secure;
    return c;
}

TEST(CookiePermitted, TheHostPermissionsTakeTheCookiesHostAndPath) {
    struct Case {
        std::vector<std::string> hosts;
        shell::Cookie cookie;
        bool permitted;
    } cases[] = {
        {{"http://127.0.0.1/*"}, cookie("a", "127.0.0.1"), true},
        {{"http://127.0.0.1/*"}, cookie("a", "127.0.0.2"), false},
        {{"*://*.a.test/*"}, cookie("a", ".a.test"), true},       // a domain cookie
        {{"*://*.a.test/*"}, cookie("a", "deep.a.test"), true},
        {{"*://a.test/*"}, cookie("a", ".sub.a.test"), false},
        {{"https://a.test/*"}, cookie("a", "a.test"), false},      // not secure: its http address counts
        {{"https://a.test/*"}, cookie("a", "a.test", "/", true), true},
        {{"*://a.test/app/*"}, cookie("a", "a.test", "/app/x"), true},
        {{"*://a.test/app/*"}, cookie("a", "a.test", "/other"), false},
        {{"<all_urls>"}, cookie("a", "anything.test"), true},
        {{}, cookie("a", "a.test"), false},
        {{"<all_urls>"}, cookie("a", ""), false},
    };
    for (const Case& c : cases) {
        ExtensionManifest m;
        m.host_permissions = c.hosts;
        // Granted in each case, so that the host patterns alone decide the outcome. The cookie
        // with an empty domain is refused even under "<all_urls>", having no host to match.
        m.permissions = {"cookies"};
        EXPECT_EQ(cookie_permitted(m, c.cookie), c.permitted)
            << (c.hosts.empty() ? "(none)" : c.hosts[0]) << " " << *c.cookie.domain << *c.cookie.path;
    }
}

// Two cookies that differ in name, domain, path, secure flag and expiry, so each detail can be
// seen to keep one and drop the other.
TEST(CookieMatches, EachDetailNarrowsAndDomainsTakeTheirSubdomains) {
    shell::Cookie session = cookie("s", "app.a.test", "/x", true);
    shell::Cookie lasting = cookie("l", ".a.test");
    lasting.expires = 2000000000;
    // A domain takes itself and what lies below it, with or without a leading dot: "app.a.test"
    // drops the cookie of the wider ".a.test". "pp.a.test" is a plain suffix of "app.a.test" but
    // does not start at a label, so it matches neither. A false "secure" or "session" is a filter
    // in its own right, not the same as a missing one.
    struct Case {
        json details;
        bool session, lasting;
    } cases[] = {
        {json::object(), true, true},
        {{{"name", "s"}}, true, false},
        {{{"domain", "a.test"}}, true, true},
        {{{"domain", ".a.test"}}, true, true},
        {{{"domain", "app.a.test"}}, true, false},
        {{{"domain", "pp.a.test"}}, false, false},
        {{{"path", "/x"}}, true, false},
        {{{"secure", false}}, false, true},
        {{{"session", true}}, true, false},
        {{{"session", false}}, false, true},
        {{{"firstPartyDomain", nullptr}, {"name", "l"}}, false, true},  // what it does not know asks nothing
    };
    for (const Case& c : cases) {
        CookieQuery q = cookie_query_from_json(c.details);
        EXPECT_EQ(cookie_matches(q, session), c.session) << c.details.dump();
        EXPECT_EQ(cookie_matches(q, lasting), c.lasting) << c.details.dump();
    }
}

// Without a path, the address's path is cut at its last slash: "/dir/page" gives "/dir", and
// "/page" gives "/" instead of an empty path. A given domain must cover the address's host and is
// stored with a leading dot; without one the host is used as it is, making a host-only cookie.
TEST(CookieToSet, DomainPathAndExpiryFromTheDetailsAndTheAddress) {
    struct Case {
        json details;
        const char* url;
        const char* domain;  // null: refused
        const char* path;
        // Not looked at for refused cases, where no cookie exists to have an expiry.
        bool session;
    } cases[] = {
        {{{"name", "n"}}, "http://a.test/dir/page", "a.test", "/dir", true},
        {{{"name", "n"}}, "http://a.test/page", "a.test", "/", true},
        {{{"name", "n"}, {"domain", "a.test"}, {"path", "/p"}}, "http://app.a.test/", ".a.test", "/p", true},
        {{{"name", "n"}, {"domain", "other.test"}}, "http://a.test/", nullptr, nullptr, true},
        {{{"name", "n"}, {"expirationDate", 2000000000.5}}, "http://a.test/", "a.test", "/", false},
        {{{"name", "n"}, {"sameSite", "sideways"}}, "http://a.test/", nullptr, nullptr, true},
        {{{"name", "n"}}, "ftp://a.test/", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        auto url = Url::parse(c.url);
        ASSERT_TRUE(url) << c.url;
        auto made = cookie_to_set(c.details, *url);
        // An unrelated domain, an unknown sameSite value and a scheme other than http or https
        // must each end in an error, not in a cookie with the bad part dropped.
        ASSERT_EQ(made.ok(), c.domain != nullptr) << c.details.dump() << " " << c.url;
        if (!made) continue;
        EXPECT_EQ(made->domain, c.domain) << c.details.dump();
        EXPECT_EQ(made->path, c.path) << c.details.dump();
        EXPECT_EQ(!made->expires.has_value(), c.session) << c.details.dump();
    }
}

// Two of the keys are derived: hostOnly from the missing leading dot in the domain, and session
// from the missing expiry.
TEST(CookieJson, AsBrowsersGiveIt) {
    shell::Cookie c = cookie("n", ".a.test", "/p", true);
    c.http_only = true;
    c.same_site = "strict";
    c.expires = 2000000000;
    EXPECT_EQ(cookie_json(c), json({{"name", "n"}, {"value", "v"}, {"domain", ".a.test"}, {"hostOnly", false},
                                    {"path", "/p"}, {"secure", true}, {"httpOnly", true}, {"sameSite", "strict"},
                                    {"session", false}, {"expirationDate", 2000000000}, {"storeId", "0"}}));
    shell::Cookie host_only = cookie("h", "a.test");
    json j = cookie_json(host_only);
    EXPECT_EQ(j["hostOnly"], true);
    EXPECT_EQ(j["session"], true);
    // A session cookie leaves the key out altogether; a null value would still count as contained.
    EXPECT_FALSE(j.contains("expirationDate"));
}

}  // namespace
}  // namespace vyre::extensions
