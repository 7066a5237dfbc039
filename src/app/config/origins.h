// The origins of the configured web windows: the remote pages that may call
// the native commands (the run-time capability "vyre-configured-origins").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/config/config.h"
#include "base/result.h"

namespace vyre::config {

// True when the Public Suffix List gives the host a registrable domain, the
// host does not end with "." and the registrable domain is the whole host
// (example.com, not app.example.com; not localhost, com or github.io). The
// host is compared lower-cased. The list is the system's when it is newer
// than the one built into libpsl, else the built-in one; it is loaded once.
bool is_registrable_domain(std::string_view host);

// scheme "://" host "/*" with every ":" of the host written "\:" and the
// port text (":" and digits, or empty) before the "/*".
std::string origin_pattern(std::string_view scheme, std::string_view host, std::string_view port_text);

// Appends the pattern unless it is in the list already; a pattern that
// shell::OriginPattern::parse refuses is an error and leaves the list alone.
Result<void> add_origin_pattern(std::string_view scheme, std::string_view host, std::string_view port_text,
                                std::vector<std::string>& list);

// The patterns of every window configuration with url_type "web", in order,
// each once, with the "www." twin of a registrable domain. Errors: the
// address does not parse (the message names it), "Remote IPC requires a
// hostname", "Remote IPC requires a literal HTTP or HTTPS origin", or
// add_origin_pattern's. An empty list means no web window.
Result<std::vector<std::string>> configured_origin_patterns(const VyreConfig& config);

}  // namespace vyre::config
