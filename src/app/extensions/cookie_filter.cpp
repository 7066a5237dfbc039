/*
 * Translates between the cookies API's JSON and the cookies of the shell's store, and decides
 * which cookies a call may touch. Reading goes through a query parsed from the details, a match
 * against each field it names, a test of the extension's host permissions and the JSON form for
 * the answer. Setting goes the other way, from details and an address to a cookie. A leading dot
 * on the stored domain marks a domain cookie throughout; its absence means the cookie belongs to
 * one host alone.
 */
#include "app/extensions/cookie_filter.h"

#include <cctype>
#include <cmath>

#include "app/extensions/host_permissions.h"

namespace vyre::extensions {

using nlohmann::json;

namespace {

// A member of the wrong type counts as absent, here and in flag, so it filters nothing and falls
// back to the default when a cookie is set.
std::optional<std::string> text(const json& details, const char* key) {
    auto found = details.find(key);
    if (found == details.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<bool> flag(const json& details, const char* key) {
    auto found = details.find(key);
    if (found == details.end() || !found->is_boolean()) return std::nullopt;
    return found->get<bool>();
}

// Removes one leading dot and lowers the case: ".Example.org" becomes "example.org". The cast to
// unsigned char is needed because tolower is undefined for negative values.
std::string bare_domain(std::string domain) {
    if (domain.starts_with(".")) domain.erase(0, 1);
    for (char& c : domain) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return domain;
}

}  // namespace

CookieQuery cookie_query_from_json(const json& details) {
    CookieQuery q;
    if (!details.is_object()) return q;
    q.name = text(details, "name");
    q.domain = text(details, "domain");
    q.path = text(details, "path");
    q.secure = flag(details, "secure");
    q.session = flag(details, "session");
    return q;
}

bool cookie_matches(const CookieQuery& q, const shell::Cookie& c) {
    if (q.name && c.name != *q.name) return false;
    if (q.path && c.path.value_or("/") != *q.path) return false;
    if (q.secure && c.secure != *q.secure) return false;
    // A session cookie is one with no expiry, so session = true passes those without and session =
    // false those with one.
    if (q.session && !c.expires.has_value() != *q.session) return false;
    if (q.domain) {
        // The domain or one of its subdomains.
        std::string want = bare_domain(*q.domain), have = bare_domain(c.domain.value_or(""));
        // The dot before `want` keeps the match on whole labels: for "example.org",
        // "shop.example.org" passes and "notexample.org" does not.
        if (have != want && !(have.size() > want.size() && have.ends_with("." + want))) return false;
    }
    return true;
}

bool cookie_permitted(const ExtensionManifest& manifest, const shell::Cookie& c) {
    std::string host = bare_domain(c.domain.value_or(""));
    if (host.empty()) return false;
    // A colon means an IPv6 address, which a URL holds in brackets.
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    auto url = Url::parse(std::string(c.secure ? "https" : "http") + "://" + host + c.path.value_or("/"));
    return url && host_permitted(manifest, *url);
}

json cookie_json(const shell::Cookie& c) {
    std::string domain = c.domain.value_or("");
    json out = {{"name", c.name},
                {"value", c.value},
                {"domain", domain},
                {"hostOnly", !domain.starts_with(".")},
                {"path", c.path.value_or("/")},
                {"secure", c.secure},
                {"httpOnly", c.http_only},
                {"sameSite", c.same_site},
                {"session", !c.expires.has_value()},
                {"storeId", kCookieStoreId}};
    // Left out for session cookies, in step with "session" above.
    if (c.expires) out["expirationDate"] = *c.expires;
    return out;
}

Result<shell::Cookie> cookie_to_set(const json& details, const Url& url) {
    if (url.scheme() != "http" && url.scheme() != "https") return fail("Cookies need an http or https address");
    shell::Cookie c;
    c.name = text(details, "name").value_or("");
    c.value = text(details, "value").value_or("");
    if (auto domain = text(details, "domain"); domain && !domain->empty()) {
        std::string bare = bare_domain(*domain);
        // For the host "shop.example.org", the domain "example.org" is taken and stored as
        // ".example.org", while "other.org" is refused.
        std::string host = url.host();
        // A domain cookie only for the address's own domain or one above it.
        if (host != bare && !host.ends_with("." + bare)) return fail("The domain " + *domain + " is not that of " + url.text());
        c.domain = "." + bare;
    } else {
        // No leading dot, which cookie_json then reports as hostOnly.
        c.domain = url.host();
    }
    // A path that does not begin with a slash is treated as if none was given.
    if (auto path = text(details, "path"); path && path->starts_with("/")) {
        c.path = *path;
    } else {
        // The address's folder, as a cookie without a Path gets.
        const std::string& p = url.path();
        auto slash = p.rfind('/');
        // "/a/b/c" gives "/a/b"; "/page" has its last slash at 0, where the cut would leave
        // nothing, so it gives "/".
        c.path = slash == std::string::npos || slash == 0 ? "/" : p.substr(0, slash);
    }
    c.secure = flag(details, "secure").value_or(false);
    c.http_only = flag(details, "httpOnly").value_or(false);
    std::string same_site = text(details, "sameSite").value_or("unspecified");
    if (same_site != "unspecified" && same_site != "no_restriction" && same_site != "lax" && same_site != "strict")
        return fail("No sameSite value " + same_site);
    // The store keeps a cookie that names none as one without restriction.
    c.same_site = same_site == "unspecified" ? "no_restriction" : same_site;
    // Without a number here the cookie has no expiry and is a session cookie. Fractions are
    // rounded down: 1000.9 becomes 1000.
    if (auto found = details.find("expirationDate"); found != details.end() && found->is_number())
        c.expires = static_cast<std::int64_t>(std::floor(found->get<double>()));
    return c;
}

}  // namespace vyre::extensions
