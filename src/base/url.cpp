#include "base/url.h"

#include <glib.h>

namespace vyre {
namespace {

const auto kFlags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE);

// GLib decodes the host even of an encoded address. A host that decoded
// into a character that ends or splits a host ("a%40b.com" -> "a@b.com")
// would print as another address; a ":" belongs to an IPv6 literal only.
bool printable_host(const std::string& host) {
    for (unsigned char c : host)
        if (c <= 0x20 || c == 0x7F || std::string_view("#%/?@[\\]<>^|").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return host.find(':') == std::string::npos || g_hostname_is_ip_address(host.c_str());
}

}  // namespace

int default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return -1;
}

std::optional<Url> Url::parse(std::string_view text) {
    std::string input(text);
    GUri* uri = g_uri_parse(input.c_str(), kFlags, nullptr);
    if (!uri) return std::nullopt;
    auto url = from_parts(uri);
    g_uri_unref(uri);
    return url;
}

std::optional<Url> Url::from_parts(GUri* uri) {
    Url url;
    url.scheme_ = g_uri_get_scheme(uri);
    if (const char* host = g_uri_get_host(uri)) {
        gchar* lower = g_ascii_strdown(host, -1);
        url.host_ = lower;
        g_free(lower);
    }
    // The scheme's own port is no port of the address's.
    if (int port = g_uri_get_port(uri); port > 0 && port != default_port(url.scheme_)) url.port_ = port;
    if (!printable_host(url.host_)) return std::nullopt;
    bool special = url.scheme_ == "http" || url.scheme_ == "https";
    if (special && url.host_.empty()) return std::nullopt;
    url.path_ = g_uri_get_path(uri);
    // GLib prints an empty path of these as "/", also when dot segments
    // emptied it after its own normalising ("wss:./").
    bool slash_scheme = special || url.scheme_ == "ws" || url.scheme_ == "wss";
    if (slash_scheme && url.path_.empty()) url.path_ = "/";
    url.has_host_ = g_uri_get_host(uri) != nullptr;
    // Dot segments can leave a hostless path starting "//" ("x:/..//a"):
    // printed, it would read as a host. GLib refuses to print it at all.
    if (!url.has_host_ && url.path_.starts_with("//")) return std::nullopt;
    auto optional_text = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
    url.userinfo_ = optional_text(g_uri_get_userinfo(uri));
    url.query_ = optional_text(g_uri_get_query(uri));
    url.fragment_ = optional_text(g_uri_get_fragment(uri));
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
    GUri* base = g_uri_parse(text_.c_str(), kFlags, nullptr);
    if (!base) return std::nullopt;
    // Resolved into parts, not text: a result that cannot be printed is
    // refused before GLib is asked to print it.
    GUri* resolved = g_uri_parse_relative(base, ref.c_str(), kFlags, nullptr);
    g_uri_unref(base);
    if (!resolved) return std::nullopt;
    auto url = from_parts(resolved);
    g_uri_unref(resolved);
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
