// Which navigations may not take a window's main frame off the site, and the
// addresses noted for them until the main frame's response.
#include "app/navigation/outside_navigation.h"

#include <gtest/gtest.h>

#include "shell/outside_navigations.h"

namespace vyre::navigation {
namespace {

using shell::NavigationFacts;
using shell::NavigationKind;

// The foreign frame needs another host and not just another port, because by default the same host
// on another port still counts as the site.
constexpr const char* kSite = "http://127.0.0.1:47801/";
constexpr const char* kForeignFrame = "http://127.0.0.2:47802/frame";

// An empty pattern leaves the built-in notion of the site in force; a pattern replaces it, as the
// tests of the link rules show.
config::WindowConfig site(const std::string& pattern = "", bool force_internal = false) {
    config::WindowConfig w;
    w.url = kSite;
    w.url_type = "web";
    w.internal_url_regex = pattern;
    w.force_internal_navigation = force_internal;
    return w;
}

// A navigation opens outside when several things hold together: the target is a web address off
// the site, the user acted, the asking page is not known to be the site's, and the window
// currently shows the site. Most of the false rows take away one of these and keep the others.
TEST(OutsideNavigation, OnlyWhatAPageOfAnotherSiteAsksForOffTheSite) {
    struct Case {
        const char* what;
        // The facts are, in order, the target address, the kind, whether there was a user gesture,
        // the referrer, and the address the window shows now.
        NavigationFacts facts;
        bool outside;
    };
    const std::string shown = "http://127.0.0.1:47801/inbox";
    // A clicked link counts as the user's act even with the gesture flag off, whereas kind Other
    // needs the flag. An empty or unreadable referrer counts as foreign; the program's own load
    // has an empty one too and is told apart by having no gesture.
    const Case cases[] = {
        // A frame of another site, after a click: top.location, a link or a
        // form aimed at the top.
        {"top.location", {"http://127.0.0.2:47802/x", NavigationKind::Other, true, kForeignFrame, shown}, true},
        {"a link", {"https://elsewhere.example/", NavigationKind::LinkClicked, false, kForeignFrame, shown}, true},
        {"a form", {"https://elsewhere.example/", NavigationKind::FormSubmitted, true, kForeignFrame, shown}, true},
        {"no referrer", {"https://elsewhere.example/", NavigationKind::Other, true, "", shown}, true},
        {"a referrer that is no address", {"https://elsewhere.example/", NavigationKind::Other, true, "?", shown}, true},
        {"its origin alone", {"https://elsewhere.example/", NavigationKind::Other, true, "http://127.0.0.2:47802/", shown}, true},
        // Where the window may go all the same.
        {"the site", {"http://127.0.0.1:47801/other", NavigationKind::Other, true, kForeignFrame, shown}, false},
        {"the site on another port", {"http://127.0.0.1:9/", NavigationKind::Other, true, kForeignFrame, shown}, false},
        {"a sign-in page", {"https://accounts.google.com/o/oauth2/auth", NavigationKind::Other, true, kForeignFrame, shown}, false},
        {"a sign-in path for the site", {"https://id.partner.test/login?client_id=a", NavigationKind::LinkClicked, true, kForeignFrame, shown}, false},
        {"a mail address", {"mailto:a@example.com", NavigationKind::Other, true, kForeignFrame, shown}, false},
        {"about:blank", {"about:blank", NavigationKind::Other, true, kForeignFrame, shown}, false},
        // Who asks: the program itself, the user's history and reloads, the
        // site's own pages.
        {"the program's load", {"https://elsewhere.example/", NavigationKind::Other, false, "", shown}, false},
        {"a script without a gesture", {"https://elsewhere.example/", NavigationKind::Other, false, kForeignFrame, shown}, false},
        {"back", {"https://elsewhere.example/", NavigationKind::BackForward, true, kForeignFrame, shown}, false},
        {"reload", {"https://elsewhere.example/", NavigationKind::Reload, true, kForeignFrame, shown}, false},
        {"a form sent again", {"https://elsewhere.example/", NavigationKind::FormResubmitted, true, kForeignFrame, shown}, false},
        {"the site's page", {"https://elsewhere.example/", NavigationKind::Other, true, "http://127.0.0.1:47801/inbox", shown}, false},
        {"the site's origin", {"https://elsewhere.example/", NavigationKind::LinkClicked, true, kSite, shown}, false},
        // What the window shows: only a page of the site is kept.
        {"nothing shown yet", {"https://elsewhere.example/", NavigationKind::Other, true, kForeignFrame, ""}, false},
        {"on a sign-in page", {"https://elsewhere.example/", NavigationKind::FormSubmitted, true, "https://accounts.google.com/x", "https://accounts.google.com/x"}, false},
        {"on another site", {"https://elsewhere.example/", NavigationKind::Other, true, kForeignFrame, "https://opened.example/"}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(opens_outside(site(), c.facts), c.outside) << c.what;
}

TEST(OutsideNavigation, FollowsTheConfiguredLinkRules) {
    // This starts from the site and goes to a foreign address after a gesture, so under the
    // default rules it opens outside. The checks below change the configuration around it.
    const NavigationFacts away{"https://partner.example/app", NavigationKind::Other, true, kForeignFrame, kSite};
    EXPECT_TRUE(opens_outside(site(), away));
    EXPECT_FALSE(opens_outside(site("", true), away)) << "force_internal_navigation keeps every link in";
    EXPECT_FALSE(opens_outside(site("^https://partner\\.example/"), away));
    // With a pattern the pattern alone decides, for the shown page as well.
    EXPECT_FALSE(opens_outside(site("^https://partner\\.example/"),
                               {"https://partner.example/app", NavigationKind::Other, true, kForeignFrame,
                                "https://partner.example/"}));
    // A pattern is taken literally, port included. Here it names port 47801, so port 9 on the same
    // host is now outside, though without a pattern the table above counts that address as the
    // site.
    EXPECT_TRUE(opens_outside(site("^http://127\\.0\\.0\\.1:47801/"), away));
    EXPECT_TRUE(opens_outside(site("^http://127\\.0\\.0\\.1:47801/"),
                              {"http://127.0.0.1:9/", NavigationKind::Other, true, kForeignFrame, kSite}));
    // The site's "www." twin and its other sub-domains are the site.
    config::WindowConfig named = site();
    named.url = "https://example.com/";
    EXPECT_FALSE(opens_outside(named, {"https://www.example.com/a", NavigationKind::Other, true, kForeignFrame,
                                       "https://example.com/"}));
    EXPECT_TRUE(opens_outside(named, {"https://example.org/a", NavigationKind::Other, true, kForeignFrame,
                                      "https://www.example.com/"}));
}

using shell::OutsideAddresses;
using Noted = OutsideAddresses::Noted;

// A request from another window is decided by target, settings and shown page, with no gesture or
// referrer to weigh. What is not plainly the site's own is refused, even when the window shows
// nothing yet.
TEST(OutsideNavigation, WhatAWindowLoadsWhenAnotherAsks) {
    struct Case {
        const char* name;
        config::WindowConfig window;
        const char* url;
        const char* shown;
        bool loads;
    };
    // Keeping links in the app widens the answer to other web addresses only: with that setting
    // on, the file and the script address are still refused.
    const Case cases[] = {
        {"the site", site(), "http://127.0.0.1:47801/other", kSite, true},
        {"the site on another port", site(), "http://127.0.0.1:9/", kSite, true},
        {"the site while nothing is shown", site(), "http://127.0.0.1:47801/", "", true},
        {"a matching internal pattern", site("^https://partner\\.example/"), "https://partner.example/app", kSite, true},
        {"a sign-in page", site(), "https://accounts.google.com/o/oauth2/auth", kSite, true},
        {"another site", site(), "https://elsewhere.example/", kSite, false},
        {"another site while nothing is shown", site(), "https://elsewhere.example/", "", false},
        {"another site with links kept in the app", site("", true), "https://elsewhere.example/", kSite, true},
        {"a file", site("", true), "file:///etc/passwd", kSite, false},
        {"a script address", site("", true), "javascript:alert(1)", kSite, false},
        {"a mail address", site(), "mailto:a@example.com", kSite, false},
        {"no address", site(), "not an address", kSite, false},
    };
    for (const Case& c : cases) EXPECT_EQ(loads_for_others(c.window, c.url, c.shown), c.loads) << c.name;
}

// Taking removes the entry, so one note answers for one response. The match is on the whole
// address: asking for /y finds nothing and leaves /x in place.
TEST(OutsideAddresses, AnAddressIsTakenOnce) {
    OutsideAddresses held;
    auto t = OutsideAddresses::Clock::time_point{};
    held.note("http://127.0.0.2:47802/x", t);
    EXPECT_EQ(held.take("http://127.0.0.2:47802/y"), Noted::No);
    EXPECT_EQ(held.take("http://127.0.0.2:47802/x"), Noted::Yes);
    EXPECT_EQ(held.take("http://127.0.0.2:47802/x"), Noted::No);
}

// take is given no time and so cannot tell that an entry is old; age counts only when forget_older
// is called with the present time.
TEST(OutsideAddresses, OldAddressesGoOnlyWhenForgotten) {
    using namespace std::chrono_literals;
    OutsideAddresses held;
    auto t = OutsideAddresses::Clock::time_point{} + 1h;
    held.note("a", t);
    held.note("b", t + 5s);
    // At 9 s "a" is 9 s old and stays. At 10 s it has reached the limit and goes, while "b" is 5 s
    // old and remains.
    held.forget_older(t + 9s);
    EXPECT_EQ(held.size(), 2u);
    held.forget_older(t + 10s);
    EXPECT_EQ(held.take("a"), Noted::No);
    EXPECT_EQ(held.take("b"), Noted::Yes);
    // Noted again, an address counts from then.
    held.note("c", t);
    held.note("c", t + 20s);
    // Counted from the first note "c" would be 25 s old and dropped; counted from the second it is
    // 5 s old and stays.
    held.forget_older(t + 25s);
    EXPECT_EQ(held.take("c"), Noted::Yes);
}

// The number of addresses is bounded, so a page that floods the list cannot make it grow. The
// price is that an entry may be lost, and the answer for an address not found then changes from No
// to Unknown.
TEST(OutsideAddresses, PastItsLimitEveryAddressMayBeNoted) {
    using namespace std::chrono_literals;
    OutsideAddresses held;
    auto t = OutsideAddresses::Clock::time_point{} + 1h;
    for (std::size_t i = 0; i < OutsideAddresses::kLimit; ++i) held.note("https://flood.example/" + std::to_string(i), t);
    held.note("https://flood.example/0", t + 1s);  // one it has is noted anew
    // The list is full but has lost nothing, since noting flood.example/0 again took no new place,
    // so No is still a certain answer.
    EXPECT_EQ(held.take("https://elsewhere.example/"), Noted::No);
    held.note("https://away.example/", t + 1s);
    // The list was full and this address was new, so one had to be dropped and the size stays at
    // the limit.
    EXPECT_EQ(held.size(), OutsideAddresses::kLimit);
    EXPECT_EQ(held.take("https://elsewhere.example/"), Noted::Unknown) << "the one it dropped may be this one";
    // An address that is still held gets its definite Yes even after the loss; only a miss is in
    // doubt.
    EXPECT_EQ(held.take("https://flood.example/1"), Noted::Yes);
    // The newest notes date from t + 1s and are now 10 s old, so the list empties. The doubt about
    // the dropped entry ends as well, and a miss is a plain No again.
    held.forget_older(t + 11s);
    EXPECT_EQ(held.size(), 0u);
    EXPECT_EQ(held.take("https://away.example/"), Noted::No);
}

}  // namespace
}  // namespace vyre::navigation
