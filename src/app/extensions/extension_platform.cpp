/*
 * Translates the kernel's machine name into the architecture names given to extensions;
 * this_platform feeds uname's answer through platform_info.
 */
#include "app/extensions/extension_platform.h"

#include <sys/utsname.h>

namespace vyre::extensions {

PlatformInfo platform_info(std::string_view machine) {
    PlatformInfo info{"linux", "", ""};
    // Order matters: "arm64" and "mips64" names also match the shorter prefixes "arm" and "mips"
    // tested after them. The second test takes "i386" as well as "i686".
    if (machine == "x86_64" || machine == "amd64") info.arch = info.nacl_arch = "x86-64";
    else if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") info.arch = info.nacl_arch = "x86-32";
    else if (machine == "aarch64" || machine == "arm64") {
        info.arch = "arm64";
        info.nacl_arch = "arm";
    } else if (machine.starts_with("arm")) info.arch = info.nacl_arch = "arm";
    else if (machine.starts_with("mips64")) info.arch = info.nacl_arch = "mips64";
    else if (machine.starts_with("mips")) info.arch = info.nacl_arch = "mips";
    else if (machine.starts_with("riscv64")) info.arch = info.nacl_arch = "riscv64";
    else info.arch = info.nacl_arch = std::string(machine);  // as the kernel names it; extensions know no better
    return info;
}

PlatformInfo this_platform() {
    struct utsname name {};
    // A failed uname leaves both architecture names empty, while the system is still "linux".
    if (uname(&name) != 0) return platform_info("");
    return platform_info(name.machine);
}

}  // namespace vyre::extensions
