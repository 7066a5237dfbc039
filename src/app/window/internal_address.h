// Whether an address belongs to the app's own site, by the same rule the
// page scripts' link policy keeps links in the window with.
#pragma once

#include <string_view>

#include "base/url.h"

namespace vyre::window {

// The site's root domain: the last two labels of the host, three under a
// multi-part suffix such as "co.uk"; a one-label host and an IP address are
// themselves.
std::string root_domain(std::string_view host);

// With a `pattern` that compiles as a regular expression: whether it is found
// in the address. Otherwise: the host equals the configured address's, or
// both have one root domain. Addresses without a host belong to no site.
bool is_internal_address(const Url& address, std::string_view configured_url, std::string_view pattern);

// An address worth reopening the window on: internal as above, and on the
// configured address's own scheme and port (so its "www." twin counts, the
// same host over plain http or on another port does not).
bool is_own_site_address(const Url& address, std::string_view configured_url, std::string_view pattern);

}  // namespace vyre::window
