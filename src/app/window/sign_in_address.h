// Whether an address is a sign-in page, by the same rule the page scripts'
// sign-in detection keeps such pages in the app with.
#pragma once

#include <optional>
#include <string_view>

#include "base/url.h"

namespace vyre::window {

// On an identity provider's host (with its path rule), or on a sign-in path
// ("/login", "/oauth2", "/saml/sso", ...) of a page that signs in to this
// site: its root domain is that of `base` or of `configured_url`, or its
// query carries a sign-in parameter (client_id, SAMLRequest, ...) or an
// http(s) address on one of those root domains as a value.
bool is_sign_in_address(const Url& address, const std::optional<Url>& base, std::string_view configured_url);

}  // namespace vyre::window
