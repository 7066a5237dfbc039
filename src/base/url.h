// The program's one URL type: an absolute address, parsed and normalised.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct _GUri;

namespace vyre {

// The port a scheme implies (80 for http and ws, 443 for https and wss, 21
// for ftp); -1 for others.
int default_port(std::string_view scheme);

class Url {
public:
    // An absolute address, or nullopt. Scheme and host come back lower-case,
    // a default port is dropped and an empty http(s) path becomes "/".
    static std::optional<Url> parse(std::string_view text);

    const std::string& scheme() const { return scheme_; }
    const std::string& host() const { return host_; }  // IPv6 without brackets
    std::optional<int> port() const { return port_; }
    const std::string& path() const { return path_; }
    const std::string& text() const { return text_; }  // normalised form
    const std::optional<std::string>& userinfo() const { return userinfo_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    // `reference` (absolute or relative) resolved against this address.
    std::optional<Url> resolve(std::string_view reference) const;
    // scheme://host[:port], an IPv6 host in brackets; the port only when it
    // is not the scheme's own.
    std::string origin() const;
    bool same_origin(const Url& other) const;
    // The address with no user name, password or fragment.
    Url without_credentials_and_fragment() const;

    bool is_http() const { return scheme_ == "http" || scheme_ == "https"; }
    bool operator==(const Url& other) const { return text_ == other.text_; }

private:
    static std::optional<Url> from_parts(_GUri* uri);
    void serialise();

    std::string scheme_, host_, path_, text_;
    std::optional<int> port_;
    std::optional<std::string> userinfo_, query_, fragment_;
    bool has_host_ = false;
};

}  // namespace vyre
