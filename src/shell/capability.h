// Which web views, from which origins, may call which commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/origin_pattern.h"

namespace vyre::shell {

// The scheme of the application's own (local) pages.
inline constexpr std::string_view kLocalScheme = "vyre";

struct Capability {
    struct Remote {
        std::vector<std::string> urls;
    };
    std::string schema;
    std::string identifier;
    std::string description;
    std::vector<std::string> webviews;  // label globs, "*" for any text
    bool local = true;                   // the application's own pages
    Remote remote;
    std::vector<std::string> permissions;
};

Result<Capability> parse_capability(std::string_view text);

// "*" matches any text, every other character itself.
bool label_matches(std::string_view glob, std::string_view label);

// The permission that allows a command: "set_zoom" -> "allow-set-zoom",
// "plugin:window|set_fullscreen" -> "core:window:allow-set-fullscreen",
// "plugin:opener|open_url" -> "opener:allow-open-url".
std::string permission_for(std::string_view command);

// Where a command comes from, as the web view itself reports it.
struct Caller {
    std::string label;
    std::string origin;  // the sending frame's origin, e.g. "https://example.com"
    bool main_frame = false;
};

class AccessControl {
public:
    // Refuses a capability whose remote patterns do not parse.
    Result<void> add(Capability capability);
    // Only main frames, only covered labels and origins, only granted and
    // not denied commands.
    bool allows(const Caller& caller, std::string_view command) const;

private:
    struct Entry {
        Capability capability;
        std::vector<OriginPattern> remote;
    };
    std::vector<Entry> entries_;
};

}  // namespace vyre::shell
