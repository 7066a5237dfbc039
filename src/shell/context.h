// The shell's context: its own configuration and the texts it carries.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <vector>

#include "base/result.h"
#include "shell/app_pages.h"
#include "shell/capability.h"

namespace vyre::shell {

struct ShellConfig {
    std::string product_name;
    std::string identifier;
    std::string version;
    std::string executable;
};

Result<ShellConfig> parse_shell_config(std::string_view text);

struct Context {
    ShellConfig config;
    std::vector<Capability> capabilities;
    // The files of the app's own pages; none: every such request is not found.
    std::shared_ptr<const AssetSource> assets = nullptr;
};

}  // namespace vyre::shell
