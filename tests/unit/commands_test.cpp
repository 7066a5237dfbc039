// The commands' own rules, without a display.
#include <gtest/gtest.h>

#include <cmath>

#include "app/invoke/dispatch.h"
#include "fixtures.h"
#include "app/navigation/navigation.h"
#include "shell/ipc_args.h"

namespace vyre {
namespace {

using fixtures::web_config;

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
