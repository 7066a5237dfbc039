#include "base/url.h"

#include <glib.h>

namespace vyre {
namespace {

const auto kFlags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE);

}  // namespace

int default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return -1;
}

std::optional<Url> Url::parse(std::string_view text) {
    std::string input(text);
    GError* error = nullptr;
    GUri* uri = g_uri_parse(input.c_str(), kFlags, &error);
    if (!uri) {
        g_clear_error(&error);
        return std::nullopt;
    }
    Url url;
    url.scheme_ = g_uri_get_scheme(uri);
    if (const char* host = g_uri_get_host(uri)) {
        gchar* lower = g_ascii_strdown(host, -1);
        url.host_ = lower;
        g_free(lower);
    }
    // The scheme's own port is no port of the address's.
    if (int port = g_uri_get_port(uri); port > 0 && port != default_port(url.scheme_)) url.port_ = port;
    bool special = url.scheme_ == "http" || url.scheme_ == "https";
    bool bad_host = url.host_.find_first_of(" \t\r\n\f\v<>\\^|") != std::string::npos;
    if (bad_host || (special && url.host_.empty())) {
        g_uri_unref(uri);
        return std::nullopt;
    }
    url.path_ = g_uri_get_path(uri);
    url.has_host_ = g_uri_get_host(uri) != nullptr;
    auto optional_text = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
    url.userinfo_ = optional_text(g_uri_get_userinfo(uri));
    url.query_ = optional_text(g_uri_get_query(uri));
    url.fragment_ = optional_text(g_uri_get_fragment(uri));
    g_uri_unref(uri);
    url.serialise();
    return url;
}

void Url::serialise() {
    auto c = [](const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; };
    GUri* normal = g_uri_build(kFlags, scheme_.c_str(), c(userinfo_), has_host_ ? host_.c_str() : nullptr,
                               port_.value_or(-1), path_.c_str(), c(query_), c(fragment_));
    gchar* s = g_uri_to_string(normal);
    text_ = s;
    g_free(s);
    g_uri_unref(normal);
}

std::optional<Url> Url::resolve(std::string_view reference) const {
    std::string ref(reference);
    GError* error = nullptr;
    gchar* resolved = g_uri_resolve_relative(text_.c_str(), ref.c_str(), kFlags, &error);
    if (!resolved) {
        g_clear_error(&error);
        return std::nullopt;
    }
    auto url = parse(resolved);
    g_free(resolved);
    return url;
}

std::string Url::origin() const {
    std::string out = scheme_ + "://";
    if (host_.find(':') != std::string::npos) out += "[" + host_ + "]";
    else out += host_;
    if (port_) out += ":" + std::to_string(*port_);
    return out;
}

bool Url::same_origin(const Url& other) const {
    // Addresses without a host (data:, file:) have no origin to share.
    if (host_.empty() || other.host_.empty()) return false;
    return scheme_ == other.scheme_ && host_ == other.host_ && port_ == other.port_;
}

Url Url::without_credentials_and_fragment() const {
    Url url = *this;
    url.userinfo_.reset();
    url.fragment_.reset();
    url.serialise();
    return url;
}

}  // namespace vyre
