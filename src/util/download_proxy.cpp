#include "util/download_proxy.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdint>

#include "base/text.h"
#include "util/download_headers.h"

namespace vyre::download {
namespace {


// Why the text is no address, in words that never quote the text itself.
std::string parse_failure(const std::string& text) {
    if (!g_uri_peek_scheme(text.c_str())) return "not an absolute URL";
    GError* error = nullptr;
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, &error);
    if (uri) {
        g_uri_unref(uri);
        return "invalid or empty host";
    }
    int code = error->domain == G_URI_ERROR ? error->code : G_URI_ERROR_FAILED;
    g_error_free(error);
    switch (code) {
    case G_URI_ERROR_BAD_SCHEME:
        return "invalid scheme";
    case G_URI_ERROR_BAD_USER:
    case G_URI_ERROR_BAD_PASSWORD:
    case G_URI_ERROR_BAD_AUTH_PARAMS:
        return "invalid user name or password";
    case G_URI_ERROR_BAD_HOST:
        return "invalid host";
    case G_URI_ERROR_BAD_PORT:
        return "invalid port";
    case G_URI_ERROR_BAD_PATH:
    case G_URI_ERROR_BAD_QUERY:
    case G_URI_ERROR_BAD_FRAGMENT:
        return "invalid path";
    default:
        return "not a valid URL";
    }
}

std::string bracketed(const std::string& host) {
    return host.find(':') != std::string::npos && !host.starts_with('[') ? "[" + host + "]" : host;
}

std::optional<Url> with_port(const Url& url, int port) {
    std::string text = url.scheme() + "://";
    if (url.userinfo()) text += *url.userinfo() + "@";
    text += bracketed(url.host()) + ":" + std::to_string(port) + url.path();
    if (url.query()) text += "?" + *url.query();
    if (url.fragment()) text += "#" + *url.fragment();
    return Url::parse(text);
}

// An IPv4 network in short form: "10" is 10.0.0.0, "192.168" 192.168.0.0.
std::optional<IpAddress> short_ipv4(std::string_view s) {
    std::string full;
    size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) full += ".";
        if (start == std::string_view::npos) {
            full += "0";
            continue;
        }
        size_t dot = s.find('.', start);
        full += s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        start = dot == std::string_view::npos ? dot : dot + 1;
    }
    auto ip = parse_ip(full);
    if (ip && ip->v6) return std::nullopt;
    return ip;
}

bool network_contains(const std::string& entry, const IpAddress& host) {
    size_t slash = entry.find('/');
    auto prefix = parse_decimal_u32(std::string_view(entry).substr(slash + 1));
    if (!prefix) return false;
    std::string_view net_text = std::string_view(entry).substr(0, slash);
    auto net = net_text.find(':') != std::string_view::npos ? parse_ip(net_text) : short_ipv4(net_text);
    if (!net || net->v6 != host.v6 || *prefix > (host.v6 ? 128u : 32u)) return false;
    for (std::uint32_t bit = 0; bit < *prefix; ++bit) {
        std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (bit % 8));
        if ((net->bytes[bit / 8] & mask) != (host.bytes[bit / 8] & mask)) return false;
    }
    return true;
}

bool domain_matches(std::string_view entry, const std::string& host) {
    while (entry.starts_with("*.")) entry.remove_prefix(2);
    while (entry.starts_with('.')) entry.remove_prefix(1);
    if (entry.empty()) return false;
    std::string pattern = ascii_lower(entry);
    return host == pattern || (host.size() > pattern.size() && host.ends_with(pattern) &&
                               host[host.size() - pattern.size() - 1] == '.');
}

bool is_local_host(const std::optional<IpAddress>& ip, const std::string& host) {
    if (ip && !ip->v6 && ip->bytes[0] == 127) return true;
    if (ip && ip->v6 && ip == parse_ip("::1")) return true;
    return host == "localhost" || host.ends_with(".localhost");
}

// One entry of a bypass list: "*", a network such as 10/8, an IP address, or
// a domain that also covers its subdomains.
bool bypass_entry_matches(const std::string& entry, const std::string& host, const std::optional<IpAddress>& ip) {
    if (entry.empty()) return false;
    if (entry == "*") return true;
    if (entry.find('/') != std::string::npos) return ip && network_contains(entry, *ip);
    if (auto address = parse_ip(entry)) return ip == address;
    return domain_matches(entry, host);
}

// The request's host, lower case, without IPv6 brackets.
std::string bare_host(const Url& target) {
    std::string_view raw = target.host();
    if (raw.starts_with('[')) raw.remove_prefix(1);
    if (raw.ends_with(']')) raw.remove_suffix(1);
    return ascii_lower(raw);
}

bool has_key(GSettingsSchema* schema, const char* key, const char* type) {
    if (!g_settings_schema_has_key(schema, key)) return false;
    GSettingsSchemaKey* k = g_settings_schema_get_key(schema, key);
    bool ok = g_variant_type_equal(g_settings_schema_key_get_value_type(k), G_VARIANT_TYPE(type));
    g_settings_schema_key_unref(k);
    return ok;
}

std::optional<std::string> string_key(GSettings* settings, GSettingsSchema* schema, const char* key) {
    if (!has_key(schema, key, "s")) return std::nullopt;
    gchar* value = g_settings_get_string(settings, key);
    std::string out = value;
    g_free(value);
    return out;
}

// A child of the proxy schema (http, https) as "http://host:port"; none
// without a host.
std::optional<std::string> proxy_entry(GSettingsSchemaSource* source, GSettingsBackend* backend, const char* id) {
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
    if (!schema) return std::nullopt;
    GSettings* settings = g_settings_new_full(schema, backend, nullptr);
    auto host = string_key(settings, schema, "host");
    int port = has_key(schema, "port", "i") ? g_settings_get_int(settings, "port") : 0;
    g_object_unref(settings);
    g_settings_schema_unref(schema);
    std::string h(trim_ascii(host.value_or("")));
    if (h.empty()) return std::nullopt;
    std::string address = "http://" + bracketed(h);
    if (port > 0) address += ":" + std::to_string(port);
    return address;
}

}  // namespace

Result<std::optional<std::string>> parse_download_proxy(const std::optional<std::string>& text) {
    using Parsed = std::optional<std::string>;
    if (!text) return Parsed{};
    std::string trimmed(trim_ascii(*text));
    if (trimmed.empty()) return Parsed{};
    auto url = Url::parse(trimmed);
    if (!url) return fail("Invalid download proxy URL: " + parse_failure(trimmed));
    const std::string& scheme = url->scheme();
    if (scheme != "http" && scheme != "https" && scheme != "socks5" && scheme != "socks5h") {
        // "user:secret@proxy:8080" reads as the scheme "user": never repeat it.
        if (trimmed.compare(scheme.size(), 3, "://") != 0)
            return fail("Invalid download proxy URL: expected scheme://host:port");
        return fail("Unsupported download proxy scheme '" + scheme + "'");
    }
    if (url->host().empty()) return fail("Download proxy URL requires a host");
    if ((scheme == "socks5" || scheme == "socks5h") && !url->port()) {
        url = with_port(*url, 1080);
        if (!url) return fail("Invalid download proxy URL: invalid host");
    }
    return Parsed{url->text()};
}

std::optional<std::string> select_system_proxy(const SystemProxy& proxy, const Url& target) {
    std::string host = bare_host(target);
    if (host.empty()) return std::nullopt;
    auto ip = parse_ip(host);
    if (is_local_host(ip, host)) return std::nullopt;

    bool simple_names = proxy.exclude_simple_hostnames;
    for (const std::string& item : proxy.exceptions) {
        std::string entry(trim_ascii(item));
        if (entry == "<local>") simple_names = true;
        else if (bypass_entry_matches(entry, host, ip)) return std::nullopt;
    }
    if (simple_names && !ip && host.find('.') == std::string::npos) return std::nullopt;
    if (target.scheme() == "http") return proxy.http_proxy;
    if (target.scheme() == "https") return proxy.https_proxy;
    return std::nullopt;
}

std::optional<SystemProxy> read_system_proxy_from(GSettingsSchemaSource* source, GSettingsBackend* backend) {
    if (!source) return std::nullopt;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE);
    if (!schema) return std::nullopt;
    GSettings* settings = g_settings_new_full(schema, backend, nullptr);
    std::optional<SystemProxy> result;
    if (string_key(settings, schema, "mode") == "manual") {
        SystemProxy proxy;
        proxy.http_proxy = proxy_entry(source, backend, "org.gnome.system.proxy.http");
        proxy.https_proxy = proxy_entry(source, backend, "org.gnome.system.proxy.https");
        if (has_key(schema, "ignore-hosts", "as")) {
            gchar** hosts = g_settings_get_strv(settings, "ignore-hosts");
            for (gchar** h = hosts; h && *h; ++h) proxy.exceptions.emplace_back(*h);
            g_strfreev(hosts);
        }
        result = std::move(proxy);
    }
    g_object_unref(settings);
    g_settings_schema_unref(schema);
    return result;
}

std::optional<SystemProxy> read_system_proxy() {
    return read_system_proxy_from(g_settings_schema_source_get_default(), nullptr);
}

namespace {

std::optional<std::string> first_set(std::initializer_list<const char*> names, const Environment& env) {
    for (const char* name : names) {
        if (auto value = env(name); value && !value->empty()) return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> environment_proxy_for(std::string_view scheme, const Environment& env) {
    std::optional<std::string> proxy;
    if (scheme == "http") proxy = first_set({"http_proxy", "HTTP_PROXY"}, env);
    if (scheme == "https") proxy = first_set({"https_proxy", "HTTPS_PROXY"}, env);
    if (!proxy) proxy = first_set({"all_proxy", "ALL_PROXY"}, env);
    return proxy;
}

bool proxy_environment_set(const Environment& env) {
    return first_set({"ALL_PROXY", "all_proxy", "HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy"}, env)
        .has_value();
}

std::optional<std::string> environment_no_proxy(const Environment& env) {
    return first_set({"no_proxy", "NO_PROXY"}, env);
}

bool no_proxy_bypasses(std::string_view list, const Url& target) {
    std::string host = bare_host(target);
    if (host.empty()) return false;
    auto ip = parse_ip(host);
    for (size_t start = 0; start <= list.size();) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        if (bypass_entry_matches(std::string(trim_ascii(list.substr(start, comma - start))), host, ip)) return true;
        start = comma + 1;
    }
    return false;
}

Result<std::string> environment_proxy_address(std::string_view value) {
    // As libcurl reads the variables: an address without a scheme is http.
    std::string text(trim_ascii(value));
    if (text.find("://") == std::string::npos) text = "http://" + text;
    auto url = Url::parse(text);
    if (!url || url->host().empty()) return fail("the proxy address is not valid");
    static constexpr std::string_view kSchemes[] = {"http", "https", "socks4", "socks4a", "socks5", "socks5h"};
    if (std::find(std::begin(kSchemes), std::end(kSchemes), url->scheme()) == std::end(kSchemes))
        return fail("the proxy address is not valid: downloads cannot use its scheme");
    return text;
}

}  // namespace vyre::download
