// Sign-in pages as the native side tells them, by the page scripts' rule:
// the same table the page scripts are held to.
#include "app/window/sign_in_address.h"

#include <gtest/gtest.h>

namespace vyre::window {
namespace {

// Judges addresses with is_sign_in_address, one table per rule. Every table goes through
// expect_table, which parses each address and asks for a verdict given a base page and the
// configured address. The tables cover identity providers known by host, sign-in paths on the site
// itself, and pages of other sites that count only when their query ties them to this one. The
// last test varies the base and then leaves it out.
constexpr const char* kApp = "https://app.example/";

// Unless a test passes its own base, base and configured address are the same site. A row that
// does not parse ends this helper only: its remaining rows are skipped, but the calling test goes
// on.
void expect_table(const std::vector<std::pair<std::string, bool>>& cases, const char* base = kApp) {
    for (const auto& [text, expected] : cases) {
        auto address = Url::parse(text);
        ASSERT_TRUE(address) << text;
        EXPECT_EQ(is_sign_in_address(*address, Url::parse(base), kApp), expected) << text;
    }
}

// Hosts are matched whole and without regard to case, so a known name followed by ".evil.test"
// fails. Google's country endings pass (de, com.br, co.jp) but "info" does not. Okta and OneLogin
// tenants are a single label before the domain: "acme" passes, "a.b", "www" and the bare domain do
// not.
TEST(SignInAddress, IdentityProviderHostsSignInWhateverAsks) {
    // Some hosts also need a path, matched on whole segments: Apple's "/auth" and
    // "/auth/authorize" pass, "/authx" does not. Facebook allows one segment ahead of
    // "/dialog/oauth", so "/v19.0/dialog/oauth" passes and "/a/b/dialog/oauth" fails.
    expect_table({
        {"https://accounts.google.com/o/oauth2/v2/auth", true},
        {"https://ACCOUNTS.GOOGLE.COM/", true},
        {"https://accounts.google.de/ServiceLogin", true},
        {"https://accounts.google.com.br/", true},
        {"https://accounts.google.co.jp/anything", true},
        {"https://accounts.google.info/", false},
        {"https://accounts.google.evil.test/", false},
        {"https://mail.google.com/", false},
        {"https://login.microsoftonline.com/common/oauth2/v2.0/authorize", true},
        {"https://login.live.com/", true},
        {"https://login.windows.net/tenant", true},
        {"https://login.microsoftonline.com.evil.test/", false},
        {"https://appleid.apple.com/auth/authorize", true},
        {"https://appleid.apple.com/auth", true},
        {"https://appleid.apple.com/authx", false},
        {"https://appleid.apple.com/account/manage", false},
        {"https://www.facebook.com/dialog/oauth", true},
        {"https://facebook.com/v19.0/dialog/oauth", true},
        {"https://facebook.com/dialog/oauth/confirm", true},
        {"https://facebook.com/a/b/dialog/oauth", false},
        {"https://facebook.com/dialog/oauthx", false},
        {"https://m.facebook.com/dialog/oauth", false},
        {"https://acme.okta.com/", true},
        {"https://acme-corp.onelogin.com/portal", true},
        {"https://www.okta.com/", false},
        {"https://a.b.okta.com/", false},
        {"https://okta.com/", false},
        {"https://elsewhere.test/?next=https://accounts.google.com/", false},
        {"https://elsewhere.test/#https://accounts.google.com/", false},
    });
}

TEST(SignInAddress, PathsOnTheSiteItself) {
    std::vector<std::pair<std::string, bool>> cases;
    // A word such as "login" or "auth" counts as the whole last segment, at any depth and with or
    // without a closing slash. After "/saml/" or "/sso/" the next word may run on, as in
    // "/saml/ssoservice" and "/sso/loginpage".
    for (const char* path : {"/oauth", "/oauth2/authorize", "/auth", "/authorize", "/signin", "/sign-in", "/login",
                             "/log-in", "/ServiceLogin", "/tenant/login", "/login/", "/a/b/c/auth", "/saml/sso",
                             "/saml2/acs", "/saml/ssoservice", "/x/saml2/callback", "/sso/saml", "/sso/oidc",
                             "/sso/start", "/sso/metadata", "/sso/loginpage", "/adfs/ls", "/adfs/ls/", "/ADFS/LS"})
        cases.emplace_back(std::string("https://app.example") + path, true);
    // Near misses: longer words ("/loginx", "/authors"), "/saml", "/sso" and "/adfs" without their
    // second segment, and sign-in words that stand only in the query or the fragment.
    for (const char* path : {"/", "/settings", "/login-tips", "/blogin", "/loginx", "/authors", "/xsaml/sso", "/saml",
                             "/saml/other", "/settings/sso/providers", "/sso", "/adfs/lsx", "/adfs", "/search?q=/login",
                             "/page#/login"})
        cases.emplace_back(std::string("https://app.example") + path, false);
    expect_table(cases);
}

// On another site both halves are needed, a sign-in path and a telling query:
// "/help?client_id=abc" lacks the first, "/login#client_id=abc" the second. A subdomain of the
// site counts as the site itself and needs no query.
TEST(SignInAddress, AnotherSitesPageOnlyWhenItSignsInToThisOne) {
    expect_table({
        {"https://sub.app.example/auth", true},
        {"https://id.partner.test/login", false},
        {"https://id.partner.test/login?client_id=abc", true},
        {"https://id.partner.test/login?CLIENT_ID=abc", true},
        {"https://id.partner.test/saml/sso?SAMLRequest=x", true},
        {"https://id.partner.test/adfs/ls?wtrealm=urn:x", true},
        {"https://id.partner.test/login?openid.mode=checkid_setup", true},
        {"https://id.partner.test/login?next=https%3A%2F%2Fapp.example%2Fback", true},
        {"https://id.partner.test/login?next=https%253A%252F%252Fwww.app.example%252F", true},
        {"https://id.partner.test/login?a=1&next=https://app.example/", true},
        {"https://id.partner.test/login?next=https://evil.test/", false},
        {"https://id.partner.test/login?next=ftp://app.example/", false},
        {"https://id.partner.test/login?next=%25E0%25A4%25A", false},  // does not decode twice
        {"https://id.partner.test/login?next=app.example", false},
        {"https://id.partner.test/help?client_id=abc", false},
        {"https://id.partner.test/login#client_id=abc", false},
    });
}

// A return address to either site is enough. The base frame.embed.test also makes embed.test the
// same site, so its plain "/login" passes without a query.
TEST(SignInAddress, TheSitesAreTheBaseAndTheConfiguredAddress) {
    const char* base = "https://frame.embed.test/x";
    expect_table({
        {"https://id.partner.test/login?r=https://app.example/", true},
        {"https://id.partner.test/login?r=https://frame.embed.test/", true},
        {"https://id.partner.test/login?r=https://third.test/", false},
        {"https://embed.test/login", true},
    }, base);
    // Without a base, the configured address alone.
    auto address = Url::parse("https://app.example/login");
    EXPECT_TRUE(is_sign_in_address(*address, std::nullopt, kApp));
    // With no base and a configured address that does not parse there is no site to belong to, so
    // even "/login" gives false.
    EXPECT_FALSE(is_sign_in_address(*address, std::nullopt, "not an address"));
}

}  // namespace
}  // namespace vyre::window
