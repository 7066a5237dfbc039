#include "shell/url.h"

#include <glib.h>

namespace vyre {

int default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return -1;
}

std::optional<Url> Url::parse(std::string_view text) {
    std::string input(text);
    GError* error = nullptr;
    auto flags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE);
    GUri* uri = g_uri_parse(input.c_str(), flags, &error);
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
    GUri* normal = g_uri_build(flags, url.scheme_.c_str(), g_uri_get_userinfo(uri),
                               url.host_.empty() && !g_uri_get_host(uri) ? nullptr : url.host_.c_str(),
                               url.port_.value_or(-1), url.path_.c_str(), g_uri_get_query(uri),
                               g_uri_get_fragment(uri));
    gchar* s = g_uri_to_string(normal);
    url.text_ = s;
    g_free(s);
    g_uri_unref(normal);
    g_uri_unref(uri);
    return url;
}

}  // namespace vyre
