/*
 * Applies the link policy to main-frame navigations. opens_outside judges one that a page started,
 * loads_for_others judges an address that something other than the window's page asks for, and
 * open_outside hands an address to the desktop's browser. Both judgements rest on the same
 * internal-address and sign-in tests, so a change to either test moves both.
 */
#include "app/navigation/outside_navigation.h"

#include "app/window/internal_address.h"
#include "app/window/sign_in_address.h"
#include "base/log.h"
#include "shell/plugins.h"

namespace vyre::navigation {

namespace {

bool asked_by_page(const shell::NavigationFacts& facts) {
    switch (facts.kind) {
        case shell::NavigationKind::LinkClicked:
        case shell::NavigationKind::FormSubmitted: return true;
        // A script's navigation counts as the page's only with a user gesture; links and forms
        // count without one.
        case shell::NavigationKind::Other: return facts.user_gesture;
        case shell::NavigationKind::BackForward:
        case shell::NavigationKind::Reload:
        case shell::NavigationKind::FormResubmitted: return false;
    }
    return false;
}

}  // namespace

bool opens_outside(const config::WindowConfig& window, const shell::NavigationFacts& facts) {
    if (window.force_internal_navigation || !asked_by_page(facts)) return false;
    auto internal = [&](const std::optional<Url>& url) {
        // An address that is missing or does not parse counts as not internal. So a navigation
        // without a Referer can still open outside, while a window whose shown address is
        // unreadable keeps its navigation.
        return url && window::is_internal_address(*url, window.url, window.internal_url_regex);
    };
    auto address = Url::parse(facts.url);
    if (!address || !address->is_http()) return false;
    auto shown = Url::parse(facts.shown);
    if (!internal(shown) || internal(address) || internal(Url::parse(facts.referrer))) return false;
    return !window::is_sign_in_address(*address, shown, window.url);
}

bool loads_for_others(const config::WindowConfig& window, const std::string& url, const std::string& shown) {
    auto address = Url::parse(url);
    if (!address) return false;
    // Tested before the scheme, so an internal address need not be http(s) to load.
    if (window::is_internal_address(*address, window.url, window.internal_url_regex)) return true;
    if (!address->is_http()) return false;
    return window.force_internal_navigation || window::is_sign_in_address(*address, Url::parse(shown), window.url);
}

void open_outside(shell::Window& window, const std::string& url) {
    auto address = Url::parse(url);
    const std::string origin = address ? address->origin() : std::string("another site");
    auto* opener = window.app().plugin<shell::OpenerPlugin>();
    // A missing opener is turned into an error, so it is logged like a failed open. Either way the
    // window loads nothing here.
    Result<void> opened = opener ? opener->open_url(url) : fail("no opener");
    if (opened)
        log("Kept the window on its page: " + origin + " opens in the browser");
    else
        log("Kept the window on its page; could not open " + origin + " in the browser: " + opened.error());
}

}  // namespace vyre::navigation
