// The command gate and the commands' own rules, without a display.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/invoke/dispatch.h"
#include "app/navigation/navigation.h"
#include "lib/capabilities.h"
#include "shell/capability.h"
#include "shell/ipc_args.h"

namespace vyre {
namespace {

std::string compiled_capability() {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "../../config/capability.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

config::VyreConfig web_config(const std::string& url) {
    config::VyreConfig c;
    c.windows.emplace_back();
    c.windows[0].url = url;
    c.windows[0].url_type = "web";
    return c;
}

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

TEST(CommandRules, ZoomFactor) {
    std::vector<std::pair<double, double>> cases{
        {100, 1.0}, {150, 1.5}, {30, 0.3}, {10, 0.3}, {0, 0.3}, {-50, 0.3},
        {200, 2.0}, {250, 2.0}, {1000, 2.0}, {1e308, 2.0}, {NAN, 0.3}, {INFINITY, 2.0},
    };
    for (auto& [percent, factor] : cases) EXPECT_DOUBLE_EQ(invoke::zoom_factor(percent), factor) << percent;
}

TEST(CommandRules, NavigateActions) {
    using navigation::NavigateAction;
    std::vector<std::pair<const char*, std::optional<NavigateAction>>> cases{
        {"reload", NavigateAction::Reload}, {"back", NavigateAction::Back}, {"forward", NavigateAction::Forward},
        {"home", NavigateAction::Home},     {"Reload", std::nullopt},        {"Back", std::nullopt},
        {" back", std::nullopt},            {"", std::nullopt},
    };
    for (auto& [text, expected] : cases) {
        auto r = navigation::parse_navigate_action(text);
        if (expected) {
            ASSERT_TRUE(r) << text;
            EXPECT_EQ(*r, *expected) << text;
        } else {
            ASSERT_FALSE(r) << text;
            EXPECT_EQ(r.error(), std::string("Unknown webview_navigate action '") + text +
                                     "' (expected reload|back|forward|home)");
        }
    }
}

TEST(CommandRules, HomeAddress) {
    config::WindowConfig w;
    w.url = "https://example.com/app";
    w.url_type = "web";
    EXPECT_EQ(navigation::home_address(w)->text(), "https://example.com/app");
    w.url = "docs/index.html";
    w.url_type = "local";
    EXPECT_EQ(navigation::home_address(w)->text(), "vyre://localhost/docs/index.html");
    w.url_type = "remote";
    EXPECT_FALSE(navigation::home_address(w));
}

TEST(CommandRules, QuitSavesVisibilityAndFullScreenOnlyWhenConfigured) {
    auto c = web_config("https://example.com/");
    EXPECT_EQ(invoke::quit_state_flags(&c), 31u);
    c.windows[0].fullscreen = true;
    EXPECT_EQ(invoke::quit_state_flags(&c), 63u);
    EXPECT_EQ(invoke::quit_state_flags(nullptr), 31u);
}

TEST(CommandRules, ArgumentDecodingRefusals) {
    using nlohmann::json;
    auto call = [](json args) { return shell::Invocation{"cmd", std::move(args)}; };
    struct Case {
        json args;
        std::function<bool(const shell::Invocation&)> decode_ok;
        const char* names;  // the error mentions this
    };
    std::vector<Case> cases{
        {json::object(), [](auto& c) { return bool(shell::number_arg(c, "percent")); }, "`percent`"},
        {{{"percent", "100"}}, [](auto& c) { return bool(shell::number_arg(c, "percent")); }, "`percent`"},
        {{{"percent", nullptr}}, [](auto& c) { return bool(shell::number_arg(c, "percent")); }, "`percent`"},
        {{{"red", 256}}, [](auto& c) { return bool(shell::int_arg(c, "red", 0, 255)); }, "`red`"},
        {{{"red", -1}}, [](auto& c) { return bool(shell::int_arg(c, "red", 0, 255)); }, "`red`"},
        {{{"red", 12.5}}, [](auto& c) { return bool(shell::int_arg(c, "red", 0, 255)); }, "`red`"},
        {{{"count", 18446744073709551615ull}}, [](auto& c) { return bool(shell::optional_int_arg(c, "count")); },
         "`count`"},
        {{{"count", "3"}}, [](auto& c) { return bool(shell::optional_int_arg(c, "count")); }, "`count`"},
        {{{"action", 5}}, [](auto& c) { return bool(shell::text_arg(c, "action")); }, "`action`"},
        {{{"value", "true"}}, [](auto& c) { return bool(shell::bool_arg(c, "value")); }, "`value`"},
        {{{"params", "x"}}, [](auto& c) { return bool(shell::object_arg(c, "params")); }, "`params`"},
    };
    for (const auto& c : cases) {
        auto invocation = call(c.args);
        EXPECT_FALSE(c.decode_ok(invocation)) << c.args.dump();
    }
    auto red = shell::int_arg(call({{"red", 256}}), "red", 0, 255);
    EXPECT_NE(red.error().find("`red`"), std::string::npos) << red.error();
    EXPECT_NE(red.error().find("`cmd`"), std::string::npos) << red.error();
    // Absent optional values are no error.
    EXPECT_TRUE(shell::optional_int_arg(call(json::object()), "count"));
    EXPECT_TRUE(shell::optional_text_arg(call({{"label", nullptr}}), "label"));
    EXPECT_EQ(*shell::int_arg(call({{"red", 255}}), "red", 0, 255), 255);
}

}  // namespace
}  // namespace vyre
