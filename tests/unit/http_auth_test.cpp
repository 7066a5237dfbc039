// Sign-in and server trust for the configured host alone: which challenges
// get the dialog, which certificates are accepted, and what the dialog says.
#include <gtest/gtest.h>

#include "app/window/http_auth.h"
#include "fixtures.h"

namespace vyre::window {
namespace {

using shell::AuthChallenge;
using shell::AuthScheme;

// Letter case and trailing dots, even two of them, make no difference; beyond that the whole name
// must agree, so neither a subdomain nor a longer or shorter name passes. Two empty hosts count as
// the same, so this comparison alone does not keep an empty host out; auth_policy refuses
// addresses without one.
TEST(HttpAuth, HostMatching) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"example.com", "example.com", true},
        {"EXAMPLE.com.", "example.com", true},
        {"example.com..", "Example.COM", true},
        {"sub.example.com", "example.com", false},
        {"example.com", "example.com.evil", false},
        {"xample.com", "example.com", false},
        {"127.0.0.1", "127.0.0.1.", true},
        {"127.0.0.1", "127.0.0.2", false},
        {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(same_host(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// Three things must hold together: the label is exactly "vyre", its window shows a web address,
// and at least one of the two switches is on. The app's further windows and popups stay out even
// with both switches on.
TEST(HttpAuth, WhichWindowsGetTheHandling) {
    struct Case {
        const char* name;
        const char* label;
        const char* url_type;
        bool basic, ignore, wanted;
    } cases[] = {
        {"main, basic", "vyre", "web", true, false, true},
        {"main, certificates", "vyre", "web", false, true, true},
        {"main, neither", "vyre", "web", false, false, false},
        {"another app window", "vyre-1", "web", true, true, false},
        {"a popup", "vyre-popup-2", "web", true, true, false},
        {"local site", "vyre", "local", true, true, false},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so a switch set by one row cannot reach the next.
        auto config = fixtures::web_config("https://example.com/");
        config.windows[0].url_type = c.url_type;
        // This switch belongs to the whole configuration, the certificate one below to a single
        // window; the decision has to read both places.
        config.basic_auth = c.basic;
        config.windows[0].ignore_certificate_errors = c.ignore;
        EXPECT_EQ(wants_auth_handling(config, c.label), c.wanted) << c.name;
    }
    // With no windows there is no first entry to look at, so the answer has to come before
    // windows[0] is read.
    EXPECT_FALSE(wants_auth_handling(config::VyreConfig{}, "vyre")) << "no window configuration";
}

TEST(HttpAuth, PolicyComesFromTheConfiguredAddress) {
    // Port, path and query fall away and the host is lowercased, leaving "intranet.example.com" as
    // the name later challenges are compared with.
    auto config = fixtures::web_config("https://Intranet.Example.COM:8443/app?x=1");
    config.basic_auth = true;
    auto policy = auth_policy(config);
    ASSERT_TRUE(policy) << policy.error();
    EXPECT_EQ(policy->host, "intranet.example.com");
    EXPECT_TRUE(policy->basic_auth);
    EXPECT_FALSE(policy->ignore_certificate_errors);

    // Four ways to end up without a host: a file address, text that is no address, an empty text,
    // and a host that is nothing but a dot. They share one error text.
    for (const char* url : {"file:///home/u/app.html", "not an address", "", "http://./"}) {
        auto bad = auth_policy(fixtures::web_config(url));
        ASSERT_FALSE(bad) << url;
        EXPECT_EQ(bad.error(), "web URLs must have a host") << url;
    }
}

TEST(HttpAuth, ChallengeDecisionTable) {
    // A first challenge from the server itself. The variants below start from it, so each row
    // differs from the accepted one by little and shows which field decides.
    auto basic = [](const char* host) { return AuthChallenge{host, "Realm", false, false, AuthScheme::Basic}; };
    AuthChallenge proxy = basic("example.com");
    proxy.for_proxy = true;
    AuthChallenge digest = basic("example.com");
    digest.scheme = AuthScheme::Other;
    // A retry still leads to the dialog, so a mistyped password can be entered again instead of
    // falling to the engine.
    AuthChallenge retry = basic("EXAMPLE.COM.");
    retry.retry = true;

    // The two flags are basic auth, then certificate errors. Swapping them would still compile,
    // and certificates_only would then stand for the opposite case.
    const AuthPolicy both{"example.com", true, true};
    const AuthPolicy certificates_only{"example.com", false, true};
    struct Case {
        const char* name;
        AuthPolicy policy;
        AuthChallenge challenge;
        ChallengeAction action;
    } cases[] = {
        {"basic from the host", both, basic("example.com"), ChallengeAction::SignIn},
        {"another spelling of the host, retried", both, retry, ChallengeAction::SignIn},
        {"a subdomain", both, basic("www.example.com"), ChallengeAction::EngineDefault},
        {"another host", both, basic("other.test"), ChallengeAction::EngineDefault},
        {"no host", both, basic(""), ChallengeAction::EngineDefault},
        {"digest, NTLM, client certificates", both, digest, ChallengeAction::EngineDefault},
        {"a proxy naming the host", both, proxy, ChallengeAction::EngineDefault},
        {"basic auth off", certificates_only, basic("example.com"), ChallengeAction::EngineDefault},
    };
    for (const Case& c : cases) EXPECT_EQ(challenge_action(c.policy, c.challenge), c.action) << c.name;
}

TEST(HttpAuth, CertificatesOfTheHostAlone) {
    const AuthPolicy on{"example.com", false, true};
    const AuthPolicy off{"example.com", true, false};
    EXPECT_TRUE(trusts_certificate(on, "example.com"));
    EXPECT_TRUE(trusts_certificate(on, "Example.Com."));
    EXPECT_FALSE(trusts_certificate(on, "www.example.com"));
    EXPECT_FALSE(trusts_certificate(on, "127.0.0.1"));
    EXPECT_FALSE(trusts_certificate(on, ""));
    EXPECT_FALSE(trusts_certificate(off, "example.com")) << "basic auth alone leaves trust to the engine";
}

// The third value of a challenge marks the retry, which changes both texts and drops the realm
// from the detail. A realm comes from the server, so the last row puts markup and format signs in
// it: it must reach the sheet as plain text, not as a format string.
TEST(HttpAuth, SignInTexts) {
    struct Case {
        const char* name;
        AuthChallenge challenge;
        const char* message;
        const char* detail;
    } cases[] = {
        {"first, with realm", {"example.com", "Staff", false}, "Sign In to example.com",
         "Enter the username and password for Staff."},
        {"first, no realm", {"example.com", "", false}, "Sign In to example.com",
         "Enter the username and password for this server."},
        {"retry", {"example.com", "Staff", true}, "Couldn't Sign In to example.com",
         "The username or password was incorrect. Try again."},
        {"server text stays as it is", {"example.com", "<b>%s %n</b>", false}, "Sign In to example.com",
         "Enter the username and password for <b>%s %n</b>."},
    };
    for (const Case& c : cases) {
        shell::Sheet sheet = sign_in_sheet(c.challenge);
        EXPECT_EQ(sheet.message, c.message) << c.name;
        EXPECT_EQ(sheet.detail, c.detail) << c.name;
        // The order counts: sign_in_answer below takes button 0 as signing in and button 1 as
        // cancelling.
        EXPECT_EQ(sheet.buttons, (std::vector<std::string>{"Sign In", "Cancel"})) << c.name;
        // Checked before the fields are indexed, since a shorter list would be read past its end.
        ASSERT_EQ(sheet.fields.size(), 2u) << c.name;
        EXPECT_EQ(sheet.fields[0].label, "Username:");
        EXPECT_FALSE(sheet.fields[0].secret);
        EXPECT_EQ(sheet.fields[1].label, "Password:");
        EXPECT_TRUE(sheet.fields[1].secret);
        // Both fields start empty, on a retry as well, so nothing typed earlier is shown again.
        EXPECT_TRUE(sheet.fields[0].text.empty() && sheet.fields[1].text.empty());
    }
}

TEST(HttpAuth, SignInAnswer) {
    // The first number is the button and the texts follow the order of the sheet's fields, user
    // name before password.
    auto signed_in = sign_in_answer({0, -1, {"ann", "pw"}});
    ASSERT_TRUE(signed_in);
    EXPECT_EQ(signed_in->user, "ann");
    EXPECT_EQ(signed_in->password, "pw");
    auto empty = sign_in_answer({0, -1, {"", ""}});
    ASSERT_TRUE(empty) << "Return with empty fields signs in with empty texts";
    EXPECT_EQ(empty->user, "");
    EXPECT_FALSE(sign_in_answer({1, -1, {"ann", "pw"}})) << "Cancel";
    // No button was pressed and there are no texts at all, so the button has to be looked at
    // before the fields are read.
    EXPECT_FALSE(sign_in_answer({-1, -1, {}})) << "Escape or the window went";
}

}  // namespace
}  // namespace vyre::window
