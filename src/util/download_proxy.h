// Which proxy a download goes through: the configured one, the proxy
// environment variables, or the desktop's proxy settings with their bypass
// list.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/url.h"

typedef struct _GSettingsSchemaSource GSettingsSchemaSource;
typedef struct _GSettingsBackend GSettingsBackend;

namespace vyre::download {

using Environment = std::function<std::optional<std::string>(const char*)>;

// The configured proxy address, normalised (socks5 without a port gets
// 1080); none for no text or only white space. Error texts never repeat the
// address, which may hold credentials.
Result<std::optional<std::string>> parse_download_proxy(const std::optional<std::string>& text);

struct SystemProxy {
    std::optional<std::string> http_proxy, https_proxy;
    std::vector<std::string> exceptions;
    bool exclude_simple_hostnames = false;
};

// The proxy for a request to `target`, or none to connect directly: local
// addresses and the bypass entries (<local>, *, networks such as 10/8, IP
// addresses, domain patterns) go directly.
std::optional<std::string> select_system_proxy(const SystemProxy& proxy, const Url& target);

// The desktop's manual proxy settings (GSettings org.gnome.system.proxy);
// none when the schema is not installed or the mode is not "manual".
std::optional<SystemProxy> read_system_proxy();
// The same from a given schema source and settings backend (null: the
// default backend).
std::optional<SystemProxy> read_system_proxy_from(GSettingsSchemaSource* source, GSettingsBackend* backend);

// The proxy the environment names for a request of `scheme`: http_proxy or
// HTTP_PROXY for http, https_proxy or HTTPS_PROXY for https, then all_proxy
// or ALL_PROXY. Empty values count as unset.
std::optional<std::string> environment_proxy_for(std::string_view scheme, const Environment& env);
// Any of the six proxy variables is set to a non-empty value.
bool proxy_environment_set(const Environment& env);
// no_proxy, else NO_PROXY (non-empty).
std::optional<std::string> environment_no_proxy(const Environment& env);
// A no_proxy list (comma-separated: "*", domains that cover their
// subdomains, IP addresses, networks such as 10.0.0.0/8) names the target.
bool no_proxy_bypasses(std::string_view list, const Url& target);
// A proxy variable's value as libcurl is to get it (a missing scheme means
// http), or an error naming only the kind of fault: the value may hold a
// password.
Result<std::string> environment_proxy_address(std::string_view value);

}  // namespace vyre::download
