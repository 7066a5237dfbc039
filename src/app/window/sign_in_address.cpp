#include "app/window/sign_in_address.h"

#include <glib.h>

#include <array>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/window/internal_address.h"
#include "base/text.h"

namespace vyre::window {
namespace {

// The page scripts' sign-in detection holds the same lists.
constexpr std::array<std::string_view, 12> kSignInParameters = {
    "client_id",   "redirect_uri", "response_type", "code_challenge", "samlrequest",   "samlresponse",
    "relaystate",  "wtrealm",      "wreply",        "logintorp",      "openid.mode", "openid.return_to",
};

struct Provider {
    std::regex host, path;
};

const std::vector<Provider>& providers() {
    static const std::vector<Provider> list = [] {
        const std::regex any("");
        return std::vector<Provider>{
            {std::regex(R"(^accounts\.google\.(?:com|[a-z]{2}|com\.[a-z]{2}|co\.[a-z]{2})$)"), any},
            {std::regex(R"(^(?:login\.microsoftonline\.com|login\.live\.com|login\.windows\.net)$)"), any},
            {std::regex(R"(^appleid\.apple\.com$)"), std::regex(R"(^/auth(?:/|$))")},
            {std::regex(R"(^(?:www\.)?facebook\.com$)"), std::regex(R"(^/(?:[^/]+/)?dialog/oauth(?:/|$))")},
            {std::regex(R"(^(?!www\.)[a-z0-9-]+\.(?:okta\.com|onelogin\.com)$)"), any},
        };
    }();
    return list;
}

const std::vector<std::regex>& sign_in_paths() {
    static const std::vector<std::regex> list = {
        std::regex(R"(/(?:oauth2?|auth|authorize|signin|sign-in|login|log-in|servicelogin)(?:/|$))"),
        std::regex(R"(/saml2?/(?:sso|acs|login|metadata|consume|redirect|callback|continue))"),
        std::regex(R"(/sso/(?:saml|oidc|oauth|login|authorize|redirect|callback|acs|start|continue|metadata))"),
        std::regex(R"(/adfs/ls\b)"),
    };
    return list;
}

// A query part as a form reads it: "+" is a space.
std::string form_decoded(std::string_view part) {
    std::string spaced(part);
    for (char& c : spaced)
        if (c == '+') c = ' ';
    return percent_decode(spaced);
}

// Decoded once more; a value that does not decode is read as it is.
std::string decoded_once_more(const std::string& value) {
    gchar* decoded = g_uri_unescape_string(value.c_str(), nullptr);
    if (!decoded) return value;
    std::string out = decoded;
    g_free(decoded);
    return out;
}

std::vector<std::pair<std::string, std::string>> query_parameters(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t start = 0; start <= query.size();) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        std::string_view field = query.substr(start, end - start);
        if (!field.empty()) {
            std::size_t equals = field.find('=');
            out.emplace_back(form_decoded(field.substr(0, equals)),
                             equals == std::string_view::npos ? std::string() : form_decoded(field.substr(equals + 1)));
        }
        start = end + 1;
    }
    return out;
}

bool on_provider_host(const std::string& host, const std::string& path) {
    for (const Provider& p : providers())
        if (std::regex_search(host, p.host) && std::regex_search(path, p.path)) return true;
    return false;
}

bool has_sign_in_path(const std::string& path) {
    for (const std::regex& rule : sign_in_paths())
        if (std::regex_search(path, rule)) return true;
    return false;
}

// A sign-in page of another site counts only when it is asked to sign in to
// this one: by protocol parameters, or by a return address on this site.
bool signs_in_to(const Url& address, const std::set<std::string>& sites) {
    if (sites.contains(root_domain(address.host()))) return true;
    if (!address.query()) return false;
    for (const auto& [name, value] : query_parameters(*address.query())) {
        std::string lower = ascii_lower(name);
        for (std::string_view parameter : kSignInParameters)
            if (lower == parameter) return true;
        for (const std::string& candidate : {value, decoded_once_more(value)}) {
            auto target = Url::parse(candidate);
            if (target && target->is_http() && sites.contains(root_domain(target->host()))) return true;
        }
    }
    return false;
}

}  // namespace

bool is_sign_in_address(const Url& address, const std::optional<Url>& base, std::string_view configured_url) {
    const std::string host = ascii_lower(address.host());
    const std::string path = ascii_lower(address.path());
    if (on_provider_host(host, path)) return true;
    if (!has_sign_in_path(path)) return false;
    std::set<std::string> sites;
    for (const std::optional<Url>& site : {base, Url::parse(configured_url)}) {
        std::string root = site ? root_domain(site->host()) : "";
        if (!root.empty()) sites.insert(root);
    }
    return signs_in_to(address, sites);
}

}  // namespace vyre::window
