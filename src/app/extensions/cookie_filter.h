// Which cookies an extension's cookies calls see and make: the filters of
// getAll, its host permissions, and cookies as the API shows them.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/extensions/extension_manifest.h"
#include "base/result.h"
#include "base/url.h"
#include "shell/cookies.h"

namespace vyre::extensions {

// The one cookie store's id.
inline constexpr const char* kCookieStoreId = "0";

// What getAll's details ask for; what they lack asks for nothing.
struct CookieQuery {
    std::optional<std::string> name, domain, path;
    std::optional<bool> secure, session;
};
CookieQuery cookie_query_from_json(const nlohmann::json& details);
bool cookie_matches(const CookieQuery& query, const shell::Cookie& cookie);

// Whether the extension's host permissions take the cookie's host (and path,
// on https for a secure cookie).
bool cookie_permitted(const ExtensionManifest& manifest, const shell::Cookie& cookie);

// The cookie as browsers give it to extensions.
nlohmann::json cookie_json(const shell::Cookie& cookie);

// The cookie that set's details make for `url`: a domain cookie where they
// name a domain, else one of the address's host alone; the error says what
// the details lack.
Result<shell::Cookie> cookie_to_set(const nlohmann::json& details, const Url& url);

}  // namespace vyre::extensions
