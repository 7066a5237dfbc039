// The navigations that a window's page may not take its main frame on: a
// frame of another site sending the window away (`top.location`, a link or
// a form aimed at the top). Such an address opens in the desktop's browser,
// as a click on a link to it would, and the window keeps its page.
#pragma once

#include <string>

#include "app/config/config.h"
#include "shell/window.h"

namespace vyre::navigation {

// True when all of these hold:
// - the page asked: a link, a form, or a script's navigation with the user's
//   gesture (the program's own loads, reloads and history steps are none of
//   these, and the engine refuses a frame of another site a navigation of
//   the top without a gesture);
// - what asked is no page of the site: its Referer is no internal address,
//   or it sent none (the site's own pages send their window where they
//   like, the open-address prompt of the page script among them);
// - the window shows a page of the site;
// - the address is an http(s) one that the link policy opens outside: not
//   internal, no sign-in page, and links are not all kept in the app.
// A server redirect carries the facts of the navigation it continues, so a
// redirect within the site or to a sign-in page still loads.
bool opens_outside(const config::WindowConfig& window, const shell::NavigationFacts& facts);

// Whether the window loads `url` when something that is no page of its own
// asks (an extension): an address of the site, a sign-in page for it (from
// `shown`, the page it shows), or any http(s) address when links are all
// kept in the app. Anything else the link policy would open outside.
bool loads_for_others(const config::WindowConfig& window, const std::string& url, const std::string& shown);

// Hands `url` to the desktop's browser.
void open_outside(shell::Window& window, const std::string& url);

}  // namespace vyre::navigation
