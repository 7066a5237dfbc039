// runtime.getPlatformInfo: the machine as extensions name it.
#pragma once

#include <string>
#include <string_view>

namespace vyre::extensions {

struct PlatformInfo {
    std::string os, arch, nacl_arch;
};

// From the kernel's machine name ("x86_64", "aarch64", "i686"...).
PlatformInfo platform_info(std::string_view machine);

// This machine's.
PlatformInfo this_platform();

}  // namespace vyre::extensions
