// The command gate: the capability file, its grants, labels and origins.
#include "shell/capability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/invoke/dispatch.h"
#include "fixtures.h"
#include "lib/capabilities.h"
#include "lib/embedded.h"
#include "shell/builtin_commands.h"

namespace vyre {
namespace {

// The capability the program is built with.
std::string compiled_capability() { return std::string(embedded::capability()); }

using fixtures::web_config;

TEST(Capability, CompiledInText) {
    auto c = shell::parse_capability(compiled_capability());
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(c->identifier, "vyre-capability");
    EXPECT_EQ(c->webviews, (std::vector<std::string>{"vyre", "vyre-*"}));
    EXPECT_TRUE(c->local);
    EXPECT_TRUE(c->remote.urls.empty());
    ASSERT_EQ(c->permissions.size(), 28u);
    EXPECT_EQ(c->permissions.front(), "allow-download-file");
    EXPECT_EQ(c->permissions.back(), "notification:default");
    for (const char* bad : {"", "{}", R"({"identifier": "x", "webviews": [1], "permissions": []})",
                            R"({"identifier": "x", "webviews": [], "permissions": [], "permissions": []})"})
        EXPECT_FALSE(shell::parse_capability(bad)) << bad;
}


TEST(Capability, PermissionNames) {
    std::vector<std::pair<const char*, const char*>> cases{
        {"set_zoom", "allow-set-zoom"},
        {"download_file", "allow-download-file"},
        {"plugin:window|set_fullscreen", "core:window:allow-set-fullscreen"},
        {"plugin:webview|print", "core:webview:allow-print"},
        {"plugin:opener|open_url", "opener:allow-open-url"},
        {"plugin:notification|notify", "notification:allow-notify"},
        {"plugin:broken", ""},
    };
    for (auto& [command, permission] : cases) EXPECT_EQ(shell::permission_for(command), permission) << command;
}


TEST(Capability, LabelGlobs) {
    std::vector<std::tuple<const char*, const char*, bool>> cases{
        {"vyre", "vyre", true},       {"vyre", "vyre-1", false},     {"vyre-*", "vyre-1", true},
        {"vyre-*", "vyre-popup-3", true}, {"vyre-*", "vyre", false}, {"vyre-*", "other", false},
        {"*", "", true},              {"a*b*c", "axxbyyc", true},    {"a*b*c", "axxbyy", false},
    };
    for (auto& [glob, label, expected] : cases) EXPECT_EQ(shell::label_matches(glob, label), expected) << glob << " " << label;
}


// The gate with both capabilities, as the running program has them.
TEST(Capability, GateTable) {
    shell::AccessControl gate;
    auto compiled = shell::parse_capability(compiled_capability());
    ASSERT_TRUE(compiled);
    ASSERT_TRUE(gate.add(*compiled));
    auto runtime = configured_origins_capability(*compiled, web_config("https://example.com/"));
    ASSERT_TRUE(runtime && *runtime) << runtime.error();
    EXPECT_EQ((*runtime)->identifier, "vyre-configured-origins");
    EXPECT_FALSE((*runtime)->local);
    ASSERT_TRUE(gate.add(**runtime));

    struct Case {
        shell::Caller caller;
        const char* command;
        bool allowed;
    };
    std::vector<Case> cases{
        {{"vyre", "https://example.com", true}, "set_zoom", true},
        {{"vyre", "https://www.example.com", true}, "set_zoom", true},
        {{"vyre-2", "https://example.com", true}, "quit_app", true},
        {{"vyre-popup-5", "https://example.com", true}, "plugin:window|close", true},
        {{"vyre", "https://example.com", true}, "plugin:notification|notify", true},
        {{"vyre", "https://example.com", true}, "plugin:opener|open_url", true},
        {{"vyre", "https://example.com", false}, "set_zoom", false},  // a frame
        {{"other", "https://example.com", true}, "set_zoom", false},  // label not covered
        {{"vyre", "https://example.com.evil.net", true}, "set_zoom", false},
        {{"vyre", "https://evilexample.com", true}, "set_zoom", false},
        {{"vyre", "http://example.com", true}, "set_zoom", false},
        {{"vyre", "https://example.com:8443", true}, "set_zoom", false},
        {{"vyre", "https://app.example.com", true}, "set_zoom", false},
        {{"vyre", "null", true}, "set_zoom", false},
        {{"vyre", "", true}, "set_zoom", false},
        {{"vyre", "vyre://localhost", true}, "set_zoom", true},  // the app's own pages
        {{"vyre", "https://example.com", true}, "no_such_command", false},
        {{"vyre", "https://example.com", true}, "plugin:shell|execute", false},
        {{"vyre", "https://example.com", true}, "plugin:webview|create_webview", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gate.allows(c.caller, c.command), c.allowed)
            << c.caller.label << " " << c.caller.origin << " main=" << c.caller.main_frame << " " << c.command;
}


TEST(Capability, DenyWinsAndBadPatternsAreRefused) {
    shell::AccessControl gate;
    shell::Capability c;
    c.identifier = "c";
    c.webviews = {"*"};
    c.remote.urls = {"https://example.com/*"};
    c.local = false;
    c.permissions = {"allow-set-zoom", "deny-set-zoom", "allow-quit-app"};
    ASSERT_TRUE(gate.add(c));
    EXPECT_FALSE(gate.allows({"vyre", "https://example.com", true}, "set_zoom"));
    EXPECT_TRUE(gate.allows({"vyre", "https://example.com", true}, "quit_app"));
    EXPECT_FALSE(gate.allows({"vyre", "vyre://localhost", true}, "quit_app"));  // local pages off

    c.remote.urls = {"https://*.example.com/*"};
    EXPECT_FALSE(gate.add(c));
}


TEST(Capability, NoWebWindowNoRuntimeCapability) {
    auto compiled = shell::parse_capability(compiled_capability());
    ASSERT_TRUE(compiled);
    auto c = web_config("index.html");
    c.windows[0].url_type = "local";
    auto runtime = configured_origins_capability(*compiled, c);
    ASSERT_TRUE(runtime);
    EXPECT_FALSE(*runtime);
    auto ftp = configured_origins_capability(*compiled, web_config("ftp://example.com/"));
    ASSERT_FALSE(ftp);
    EXPECT_EQ(ftp.error(), "Remote IPC requires a literal HTTP or HTTPS origin");
}


// A command the tables answer but the capability file does not grant is
// refused at the gate with no word of why; this names it.
TEST(Capability, EveryCommandHasAGrant) {
    auto compiled = shell::parse_capability(compiled_capability());
    ASSERT_TRUE(compiled) << compiled.error();
    shell::AccessControl gate;
    ASSERT_TRUE(gate.add(*compiled));
    std::vector<std::string> commands = invoke::commands().names();
    for (auto& name : shell::builtin_commands().names()) commands.push_back(name);
    ASSERT_GT(commands.size(), 20u);
    for (const auto& command : commands) {
        const std::string permission = shell::permission_for(command);
        EXPECT_FALSE(permission.empty()) << command << " has no permission name";
        EXPECT_TRUE(gate.allows({"vyre", "vyre://localhost", true}, command))
            << command << " has no grant \"" << permission << "\"";
    }
}

// A grant spelt both in a command's declaration and in the capability's own
// fields is a second home for the same rule.
TEST(Capability, EachGrantOnce) {
    auto compiled = shell::parse_capability(compiled_capability());
    ASSERT_TRUE(compiled) << compiled.error();
    std::vector<std::string> sorted = compiled->permissions;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(Capability, CommandDeclaredTwiceIsRefused) {
    auto nothing = [](shell::Window&, const shell::Invocation&, const shell::Reply&) {};
    EXPECT_THROW(shell::CommandTable({{"set_zoom", nothing}, {"quit_app", nothing}, {"set_zoom", nothing}}),
                 std::logic_error);
    shell::CommandTable table({{"set_zoom", nothing}, {"plugin:window|close", nothing}});
    EXPECT_EQ(table.names(), (std::vector<std::string>{"set_zoom", "plugin:window|close"}));
    EXPECT_EQ(table.grants(), (std::vector<std::string>{"allow-set-zoom", "core:window:allow-close"}));
}

}  // namespace
}  // namespace vyre
