// The log lines about extensions' scripts, and the platform they are told.
#include <gtest/gtest.h>

#include "app/extensions/extension_platform.h"
#include "app/extensions/extension_reports.h"

namespace vyre::extensions {
namespace {

TEST(ExtensionReports, ConsoleLines) {
    struct Case {
        const char* what;
        std::string level, text, expected;
    };
    const std::vector<Case> cases{
        {"plain", "warn", "careful", "The extension x (/p.html) console.warn: careful"},
        {"line breaks stay on one line", "error", "a\nb\r\tc", "The extension x (/p.html) console.error: a\\nb\\r\\tc"},
        {"other control characters", "log", std::string("a\x01") + "\x7f", "The extension x (/p.html) console.log: a\\x01\\x7f"},
        {"an unknown level is a log", "trace\n", "t", "The extension x (/p.html) console.log: t"},
        {"UTF-8 as it is", "info", "Grüße", "The extension x (/p.html) console.info: Grüße"},
    };
    for (const auto& c : cases) EXPECT_EQ(console_line("x", "/p.html", c.level, c.text), c.expected) << c.what;
}

TEST(ExtensionReports, ALongTextIsCut) {
    std::string line = console_line("x", "/p.html", "log", std::string(100000, 'a'));
    EXPECT_LT(line.size(), 2100u);
    EXPECT_TRUE(line.ends_with("a…")) << line.substr(line.size() - 10);
}

TEST(ExtensionReports, MissingNames) {
    EXPECT_EQ(missing_line("reader", "tabs.onActivated"),
              "The extension reader asked for tabs.onActivated, which this program does not have");
    EXPECT_EQ(missing_line("reader", "a\nb"), "The extension reader asked for a\\nb, which this program does not have");
}

TEST(ExtensionPlatform, ArchitecturesAsExtensionsNameThem) {
    struct Case {
        const char* machine;
        const char* arch;
        const char* nacl_arch;
    };
    const std::vector<Case> cases{
        {"x86_64", "x86-64", "x86-64"}, {"i686", "x86-32", "x86-32"},     {"i386", "x86-32", "x86-32"},
        {"aarch64", "arm64", "arm"},    {"armv7l", "arm", "arm"},          {"mips64", "mips64", "mips64"},
        {"mips", "mips", "mips"},       {"riscv64", "riscv64", "riscv64"}, {"s390x", "s390x", "s390x"},
    };
    for (const auto& c : cases) {
        PlatformInfo info = platform_info(c.machine);
        EXPECT_EQ(info.os, "linux") << c.machine;
        EXPECT_EQ(info.arch, c.arch) << c.machine;
        EXPECT_EQ(info.nacl_arch, c.nacl_arch) << c.machine;
    }
}

}  // namespace
}  // namespace vyre::extensions
