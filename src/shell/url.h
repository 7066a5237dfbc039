// The program's one URL type: an absolute address, parsed and normalised.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

    bool is_http() const { return scheme_ == "http" || scheme_ == "https"; }
    bool operator==(const Url& other) const { return text_ == other.text_; }

private:
    std::string scheme_, host_, path_, text_;
    std::optional<int> port_;
};

}  // namespace vyre
