#include "app/config/config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vyre::config {
namespace {

using nlohmann::json;

// Raw JSON values by key, in the order they are written out.
using Keys = std::vector<std::pair<std::string, std::string>>;
// A change: set a key to a raw value, or drop it (nullopt).
using Changes = std::vector<std::pair<std::string, std::optional<std::string>>>;

const Keys kWindow = {
    {"url", R"("https://a.example/")"},
    {"hide_title_bar", "false"},
    {"fullscreen", "false"},
    {"maximize", "false"},
    {"width", "800"},
    {"height", "600"},
    {"resizable", "true"},
    {"url_type", R"("web")"},
    {"always_on_top", "false"},
    {"dark_mode", "false"},
    {"disabled_web_shortcuts", "false"},
    {"activation_shortcut", R"("")"},
    {"hide_on_close", "false"},
    {"incognito", "false"},
    {"enable_wasm", "false"},
    {"start_to_tray", "false"},
};

const Keys kConfig = {
    {"user_agent", R"({"macos": "m", "linux": "l", "windows": "w"})"},
    {"system_tray", R"({"macos": false, "linux": false, "windows": false})"},
    {"system_tray_path", R"("")"},
    {"proxy_url", R"("")"},
};

std::string object(Keys keys, const Changes& changes = {}) {
    for (const auto& [key, value] : changes) {
        auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& kv) { return kv.first == key; });
        if (!value) {
            if (it != keys.end()) keys.erase(it);
        } else if (it != keys.end()) {
            it->second = *value;
        } else {
            keys.emplace_back(key, *value);
        }
    }
    std::string out = "{";
    for (const auto& [key, value] : keys) out += (out.size() > 1 ? ", \"" : "\"") + key + "\": " + value;
    return out + "}";
}

std::string config_text(const Changes& window, const Changes& top = {}) {
    Keys keys = kConfig;
    keys.insert(keys.begin(), {"windows", "[" + object(kWindow, window) + "]"});
    return object(keys, top);
}

std::string read_error(std::string_view text) {
    auto config = parse_vyre_config(text);
    return config.ok() ? "<no error>" : config.error();
}

std::string source_file(const char* relative) {
    const auto path = std::filesystem::path(__FILE__).parent_path() / relative;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The 33 window keys in declaration order, with what the reader takes: the
// order files written in the array form rely on, and the keys the page
// object carries.
enum class Kind { flag, text, number, whole, title };
const std::vector<std::pair<std::string, Kind>> kWindowKeys = {
    {"url", Kind::text},
    {"hide_title_bar", Kind::flag},
    {"transparent_title_bar", Kind::flag},
    {"hide_window_decorations", Kind::flag},
    {"fullscreen", Kind::flag},
    {"maximize", Kind::flag},
    {"width", Kind::number},
    {"height", Kind::number},
    {"resizable", Kind::flag},
    {"url_type", Kind::text},
    {"always_on_top", Kind::flag},
    {"dark_mode", Kind::flag},
    {"disabled_web_shortcuts", Kind::flag},
    {"activation_shortcut", Kind::text},
    {"hide_on_close", Kind::flag},
    {"incognito", Kind::flag},
    {"restore_last_url", Kind::flag},
    {"password_autosave", Kind::flag},
    {"title", Kind::title},
    {"enable_wasm", Kind::flag},
    {"new_window", Kind::flag},
    {"start_to_tray", Kind::flag},
    {"force_internal_navigation", Kind::flag},
    {"internal_url_regex", Kind::text},
    {"enable_find", Kind::flag},
    {"navigation_buttons", Kind::flag},
    {"hide_dock_icon", Kind::flag},
    {"popover", Kind::flag},
    {"site_styles", Kind::flag},
    {"zoom", Kind::whole},
    {"min_width", Kind::number},
    {"min_height", Kind::number},
    {"ignore_certificate_errors", Kind::flag},
};

TEST(ConfigReader, WindowValues) {
    struct Case {
        std::string name;
        Changes window;
        json expect;        // entries the serialised window must hold
        std::string error;  // or the start of the error
    };
    const std::vector<Case> cases = {
        {"defaults",
         {},
         {{"restore_last_url", true}, {"site_styles", true}, {"zoom", 100}, {"title", nullptr},
          {"transparent_title_bar", false}, {"hide_window_decorations", false}, {"password_autosave", false},
          {"new_window", false}, {"force_internal_navigation", false}, {"internal_url_regex", ""},
          {"enable_find", false}, {"navigation_buttons", false}, {"hide_dock_icon", false}, {"popover", false},
          {"min_width", 0.0}, {"min_height", 0.0}, {"ignore_certificate_errors", false}},
         ""},
        {"defaults overridden",
         {{"restore_last_url", "false"}, {"site_styles", "false"}, {"title", R"("T")"}, {"popover", "true"},
          {"internal_url_regex", R"("^x$")"}, {"min_width", "10.5"}},
         {{"restore_last_url", false}, {"site_styles", false}, {"title", "T"}, {"popover", true},
          {"internal_url_regex", "^x$"}, {"min_width", 10.5}},
         ""},
        {"title null", {{"title", "null"}}, {{"title", nullptr}}, ""},
        {"width whole", {{"width", "1200"}}, {{"width", 1200.0}}, ""},
        {"width fractional", {{"width", "1200.5"}}, {{"width", 1200.5}}, ""},
        {"zoom largest", {{"zoom", "4294967295"}}, {{"zoom", 4294967295u}}, ""},
        {"zoom zero", {{"zoom", "0"}}, {{"zoom", 0}}, ""},
        {"unknown keys skipped",
         {{"inject", "[]"}, {"later", R"({"nested": {"deep": [1, "x", null]}, "zoom": "no"})"}, {"z", "null"}},
         {{"zoom", 100}},
         ""},
        {"url_type is not judged here", {{"url_type", R"("ftp")"}}, {{"url_type", "ftp"}}, ""},

        {"start_to_tray missing", {{"start_to_tray", std::nullopt}}, {}, "missing field `start_to_tray` at line 1"},
        {"first missing in declaration order",
         {{"start_to_tray", std::nullopt}, {"incognito", std::nullopt}, {"fullscreen", std::nullopt}},
         {},
         "missing field `fullscreen`"},
        {"url missing before all", {{"enable_wasm", std::nullopt}, {"url", std::nullopt}}, {}, "missing field `url`"},
        {"zoom negative", {{"zoom", "-5"}}, {}, "invalid value: integer `-5`, expected u32 at line 1"},
        {"zoom fractional", {{"zoom", "100.5"}}, {}, "invalid type: floating point `100.5`, expected u32"},
        {"zoom float token", {{"zoom", "100.0"}}, {}, "invalid type: floating point `100.0`, expected u32"},
        {"zoom too large", {{"zoom", "4294967296"}}, {}, "invalid value: integer `4294967296`, expected u32"},
        {"zoom null", {{"zoom", "null"}}, {}, "invalid type: null, expected u32"},
        {"width as text", {{"width", R"("1200")"}}, {}, R"(invalid type: string "1200", expected f64)"},
        {"boolean as text", {{"hide_title_bar", R"("true")"}}, {}, R"(invalid type: string "true", expected a boolean)"},
        {"boolean as number", {{"dark_mode", "1"}}, {}, "invalid type: integer `1`, expected a boolean"},
        {"null required boolean", {{"fullscreen", "null"}}, {}, "invalid type: null, expected a boolean"},
        {"null defaulted boolean", {{"popover", "null"}}, {}, "invalid type: null, expected a boolean"},
        {"url null", {{"url", "null"}}, {}, "invalid type: null, expected a string"},
        {"title number", {{"title", "5"}}, {}, "invalid type: integer `5`, expected a string"},
        {"repeated key", {{"url", R"("x", "incognito": false)"}}, {}, "duplicate field `incognito`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = parse_vyre_config(config_text(c.window));
        if (!c.error.empty()) {
            ASSERT_FALSE(config.ok());
            EXPECT_TRUE(config.error().starts_with(c.error)) << config.error();
            continue;
        }
        ASSERT_TRUE(config.ok()) << config.error();
        ASSERT_EQ(config->windows.size(), 1u);
        const json page = config->windows[0].serialize();
        for (const auto& [key, value] : c.expect.items()) EXPECT_EQ(page.at(key), value) << key;
    }
}

TEST(ConfigReader, RecordValues) {
    struct Case {
        std::string name;
        Changes top;
        std::string error;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {"windows missing", {{"windows", std::nullopt}}, "missing field `windows`"},
        {"windows empty", {{"windows", "[]"}}, ""},
        {"windows an object", {{"windows", "{}"}}, "invalid type: map, expected a sequence"},
        {"window not a record", {{"windows", "[1]"}}, "invalid type: integer `1`, expected struct WindowConfig"},
        {"user_agent member missing", {{"user_agent", R"({"macos": "m", "windows": "w"})"}}, "missing field `linux`"},
        {"user_agent as text", {{"user_agent", R"("m")"}}, R"(invalid type: string "m", expected struct PlatformSpecific)"},
        {"system_tray member as text", {{"system_tray", R"({"macos": "1", "linux": true, "windows": true})"}},
         R"(invalid type: string "1", expected a boolean)"},
        {"system_tray members listed", {{"system_tray", "[false, true, false]"}}, ""},
        {"system_tray_path missing", {{"system_tray_path", std::nullopt}}, "missing field `system_tray_path`"},
        {"proxy_url missing", {{"proxy_url", std::nullopt}}, "missing field `proxy_url`"},
        {"first missing in declaration order", {{"proxy_url", std::nullopt}, {"user_agent", std::nullopt}},
         "missing field `user_agent`"},
        {"system_tray_resource null", {{"system_tray_resource", "null"}}, ""},
        {"system_tray_resource number", {{"system_tray_resource", "1"}}, "invalid type: integer `1`, expected a string"},
        {"content_blocking", {{"content_blocking", R"(["a", "b"])"}}, ""},
        {"content_blocking of numbers", {{"content_blocking", "[1]"}}, "invalid type: integer `1`, expected a string"},
        {"download_dir number", {{"download_dir", "0"}}, "invalid type: integer `0`, expected a string"},
        {"launch_at_login text", {{"launch_at_login", R"("yes")"}}, R"(invalid type: string "yes", expected a boolean)"},
        {"repeated key", {{"proxy_url", R"("", "proxy_url": "")"}}, "duplicate field `proxy_url`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = parse_vyre_config(config_text({}, c.top));
        if (c.error.empty())
            EXPECT_TRUE(config.ok()) << config.error();
        else
            EXPECT_TRUE(!config.ok() && config.error().starts_with(c.error)) << read_error(config_text({}, c.top));
    }
}

TEST(ConfigReader, ProxyUrlTheDownloadsCannotUseIsRefusedWithoutQuotingIt) {
    struct Case {
        std::string value;
        std::string error;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"   ", ""},
        {"http://127.0.0.1:3128", ""},
        {"socks5h://user:s3cret@proxy.test", ""},
        {"ftp://user:s3cret@127.0.0.1:47960", "invalid proxy_url: Unsupported download proxy scheme 'ftp'"},
        {"user:s3cret@proxy.test:8080", "invalid proxy_url: Invalid download proxy URL: expected scheme://host:port"},
        {"proxy.test:8080", "invalid proxy_url: Invalid download proxy URL"},
        {"http://user:s3cret@127.0.0.1:99999", "invalid proxy_url: Invalid download proxy URL: invalid port"},
        {"socks4://user:s3cret@proxy.test", "invalid proxy_url: Unsupported download proxy scheme 'socks4'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto config = parse_vyre_config(config_text({}, {{"proxy_url", json(c.value).dump()}}));
        if (c.error.empty()) {
            ASSERT_TRUE(config.ok()) << config.error();
            EXPECT_EQ(config->proxy_url, c.value);
            continue;
        }
        ASSERT_FALSE(config.ok());
        EXPECT_TRUE(config.error().starts_with(c.error)) << config.error();
        EXPECT_NE(config.error().find(" at line 1 column "), std::string::npos) << config.error();
        for (const char* part : {"s3cret", "user:", "127.0.0.1", "proxy.test"})
            EXPECT_EQ(config.error().find(part), std::string::npos) << config.error();
    }
}

TEST(ConfigReader, ApplicationWideValuesAndDefaults) {
    auto config = parse_vyre_config(config_text({}, {{"system_tray", "[false, true, false]"}}));
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(config->user_agent.macos, "m");
    EXPECT_EQ(config->user_agent.linux_, "l");
    EXPECT_EQ(config->user_agent.windows, "w");
    EXPECT_EQ(config->user_agent.current(), "l");
    EXPECT_TRUE(config->system_tray.linux_);
    EXPECT_FALSE(config->system_tray.macos || config->system_tray.windows);
    EXPECT_EQ(config->system_tray_resource, std::nullopt);
    EXPECT_EQ(config->download_dir, "");
    EXPECT_FALSE(config->basic_auth || config->multi_instance || config->multi_window || config->launch_at_login);
    EXPECT_TRUE(config->content_blocking.empty());

    auto set = parse_vyre_config(config_text(
        {}, {{"system_tray_resource", R"("tray.png")"}, {"download_dir", R"("/d")"}, {"basic_auth", "true"},
             {"multi_instance", "true"}, {"multi_window", "true"}, {"launch_at_login", "true"},
             {"content_blocking", R"(["a", "b"])"}}));
    ASSERT_TRUE(set.ok()) << set.error();
    EXPECT_EQ(set->system_tray_resource, "tray.png");
    EXPECT_EQ(set->download_dir, "/d");
    EXPECT_TRUE(set->basic_auth && set->multi_instance && set->multi_window && set->launch_at_login);
    EXPECT_EQ(set->content_blocking, (std::vector<std::string>{"a", "b"}));
}

TEST(ConfigReader, TheTextCannotSetInMemoryMembers) {
    auto config = parse_vyre_config(config_text(
        {}, {{"user_script", R"x("alert(1)")x"}, {"extensions_dir", R"("/x")"}, {"local_site_dir", R"("/y")"},
             {"apply_shell_identity", "true"}}));
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(config->user_script, std::nullopt);
    EXPECT_EQ(config->extensions_dir, std::nullopt);
    EXPECT_EQ(config->local_site_dir, std::nullopt);
    EXPECT_FALSE(config->apply_shell_identity);
}

TEST(ConfigReader, ErrorsCarryLineAndColumn) {
    const std::string head = R"({
  "windows": [
    {
      "url": "https://a.example/", "hide_title_bar": false, "fullscreen": false,
      "maximize": false, "width": 800, "height": 600, "resizable": true,
      "url_type": "web", "always_on_top": false, "dark_mode": false,
      "disabled_web_shortcuts": false, "activation_shortcut": "", "hide_on_close": false,
      "incognito": false, "enable_wasm": false,
)";
    const std::string tail = R"(
    }
  ],
  "user_agent": {"macos": "m", "linux": "l", "windows": "w"},
  "system_tray": {"macos": false, "linux": false, "windows": false},
  "system_tray_path": "", "proxy_url": ""
})";
    struct Case {
        std::string window_tail;  // line 9 of the text
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"(      "start_to_tray": false, "zoom": 100.5)",
         "invalid type: floating point `100.5`, expected u32 at line 9 column 39"},
        {R"(      "start_to_tray": false, "zoom": -5)", "invalid value: integer `-5`, expected u32 at line 9 column 39"},
        {R"(      "start_to_tray": false, "url": "again")", "duplicate field `url` at line 9 column 31"},
        {R"(      "zoom": 100)", "missing field `start_to_tray` at line 10 column 5"},
        {R"(      "start_to_tray": false,)", "syntax error while parsing object key - unexpected '}'; expected string literal at line 10 column 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window_tail);
        EXPECT_EQ(read_error(head + c.window_tail + tail), c.error);
    }
    EXPECT_EQ(read_error(head + R"(      "start_to_tray": false)" + tail), "<no error>");
}

TEST(ConfigReader, TopLevelMustBeARecord) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 column 1"},
        {R"("x")", R"(invalid type: string "x", expected struct VyreConfig at line 1 column 1)"},
        {"null", "invalid type: null, expected struct VyreConfig at line 1 column 1"},
        {"[]", "invalid length 0, expected struct VyreConfig with 12 elements at line 1 column 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_error(c.text), c.error);
    }
}

// Each key refuses a value of another type, and the page object shows it as
// the page scripts read it.
TEST(ConfigReader, EveryWindowKeyHasItsType) {
    struct Case {
        Kind kind;
        std::string wrong;     // a value of another type
        std::string expected;  // what the error says it wants
        std::string set;       // a value of its own type
        json::value_t shown;   // how the page object holds that value
    };
    const std::vector<Case> cases = {
        {Kind::flag, R"("true")", "a boolean", "true", json::value_t::boolean},
        {Kind::text, "true", "a string", R"("x")", json::value_t::string},
        {Kind::title, "1", "a string", R"("x")", json::value_t::string},
        {Kind::number, R"("1")", "f64", "7", json::value_t::number_float},
        {Kind::whole, "1.5", "u32", "7", json::value_t::number_unsigned},
    };
    for (const auto& [key, kind] : kWindowKeys) {
        SCOPED_TRACE(key);
        auto c = std::find_if(cases.begin(), cases.end(), [&](const Case& k) { return k.kind == kind; });
        ASSERT_NE(c, cases.end());

        const std::string error = read_error(config_text({{key, c->wrong}}));
        EXPECT_NE(error.find(", expected " + c->expected + " at line 1 column "), std::string::npos) << error;

        auto config = parse_vyre_config(config_text({{key, c->set}}));
        ASSERT_TRUE(config.ok()) << config.error();
        const json page = config->windows.at(0).serialize();
        EXPECT_EQ(page.at(key).type(), c->shown);
        EXPECT_EQ(page.at(key), json::parse(c->set));
    }
}

// The smallest window lists exactly the keys a window cannot do without.
TEST(ConfigReader, EveryKeyOfTheSmallestWindowIsRequired) {
    ASSERT_TRUE(parse_vyre_config(config_text({})).ok());
    for (const auto& [key, value] : kWindow) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(read_error(config_text({{key, std::nullopt}})).starts_with("missing field `" + key + "`"));
    }
}

// One element per window key, in declaration order; the flag at `on` is true.
std::string window_array(std::size_t length, std::size_t on = std::string::npos) {
    std::string out = "[";
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0) out += ", ";
        switch (kWindowKeys[i].second) {
            case Kind::flag: out += i == on ? "true" : "false"; break;
            case Kind::text:
            case Kind::title: out += "\"v" + std::to_string(i) + "\""; break;
            case Kind::number:
            case Kind::whole: out += std::to_string(i); break;
        }
    }
    return out + "]";
}

TEST(ConfigReader, ArrayFormFollowsDeclarationOrder) {
    ASSERT_EQ(kWindowKeys.size(), 33u);
    for (std::size_t on = 0; on < kWindowKeys.size(); ++on) {
        if (kWindowKeys[on].second != Kind::flag) continue;
        SCOPED_TRACE(kWindowKeys[on].first);
        auto config = parse_vyre_config(config_text({}, {{"windows", "[" + window_array(33, on) + "]"}}));
        ASSERT_TRUE(config.ok()) << config.error();
        const json page = config->windows.at(0).serialize();
        for (std::size_t i = 0; i < kWindowKeys.size(); ++i) {
            const auto& [key, kind] = kWindowKeys[i];
            switch (kind) {
                case Kind::flag: EXPECT_EQ(page.at(key), i == on) << key; break;
                case Kind::text:
                case Kind::title: EXPECT_EQ(page.at(key), "v" + std::to_string(i)) << key; break;
                case Kind::number:
                case Kind::whole: EXPECT_EQ(page.at(key), static_cast<double>(i)) << key; break;
            }
        }
    }
}

TEST(ConfigReader, ArrayFormLengths) {
    const std::string tray = R"({"macos": false, "linux": true, "windows": false})";
    const std::string agents = R"(["m", "l", "w"])";
    struct Case {
        std::string name;
        std::string text;
        std::string error;  // empty: accepted
    };
    const std::vector<Case> cases = {
        // start_to_tray is the last required window element (index 21).
        {"window through start_to_tray", config_text({}, {{"windows", "[" + window_array(22) + "]"}}), ""},
        {"window short of start_to_tray", config_text({}, {{"windows", "[" + window_array(21) + "]"}}),
         "invalid length 21, expected struct WindowConfig with 33 elements"},
        {"window with an extra element", config_text({}, {{"windows", "[" + window_array(33).insert(window_array(33).size() - 1, ", 1") + "]"}}),
         "invalid length 34, expected struct WindowConfig with 33 elements"},
        {"config through proxy_url", "[[], " + agents + ", " + tray + R"(, "", null, ""])", ""},
        {"config through content_blocking",
         "[[], " + agents + ", " + tray + R"(, "", "r", "", "d", true, true, true, true, ["c"]])", ""},
        {"config short of proxy_url", "[[], " + agents + ", " + tray + R"(, "", null])",
         "invalid length 5, expected struct VyreConfig with 12 elements"},
        {"config with an extra element",
         "[[], " + agents + ", " + tray + R"(, "", "r", "", "d", true, true, true, true, ["c"], 0])",
         "invalid length 13, expected struct VyreConfig with 12 elements"},
        {"platform values short", "[[], [\"m\", \"l\"], " + tray + R"(, "", ""])",
         "invalid length 2, expected struct PlatformSpecific with 3 elements"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = parse_vyre_config(c.text);
        if (c.error.empty())
            EXPECT_TRUE(config.ok()) << config.error();
        else
            EXPECT_TRUE(!config.ok() && config.error().starts_with(c.error)) << read_error(c.text);
    }

    auto full = parse_vyre_config("[[], " + agents + ", " + tray +
                                  R"(, "p", "r", "http://proxy.test:3128", "d", true, false, true, false, ["c"]])");
    ASSERT_TRUE(full.ok()) << full.error();
    EXPECT_EQ(full->user_agent.linux_, "l");
    EXPECT_TRUE(full->system_tray.linux_);
    EXPECT_EQ(full->system_tray_path, "p");
    EXPECT_EQ(full->system_tray_resource, "r");
    EXPECT_EQ(full->proxy_url, "http://proxy.test:3128");
    EXPECT_EQ(full->download_dir, "d");
    EXPECT_TRUE(full->basic_auth);
    EXPECT_FALSE(full->multi_instance);
    EXPECT_TRUE(full->multi_window);
    EXPECT_FALSE(full->launch_at_login);
    EXPECT_EQ(full->content_blocking, std::vector<std::string>{"c"});
}

TEST(CompiledInConfig, ReadsAndCarriesItsValues) {
    auto config = parse_vyre_config(source_file("../../config/vyre.json"));
    ASSERT_TRUE(config.ok()) << config.error();
    ASSERT_EQ(config->windows.size(), 1u);

    const json page = config->windows[0].serialize();
    EXPECT_EQ(page.size(), 33u);
    for (const auto& [key, kind] : kWindowKeys) EXPECT_TRUE(page.contains(key)) << key;

    EXPECT_TRUE(page.at("url").get<std::string>().starts_with("https://"));
    const json expected = {
        {"url_type", "web"},           {"hide_title_bar", false},        {"hide_window_decorations", false},
        {"resizable", true},           {"fullscreen", true},             {"maximize", false},
        {"width", 1200.0},             {"height", 780.0},                {"always_on_top", false},
        {"dark_mode", false},          {"disabled_web_shortcuts", false}, {"activation_shortcut", ""},
        {"internal_url_regex", ""},    {"hide_on_close", true},          {"incognito", false},
        {"password_autosave", false},  {"enable_wasm", false},           {"start_to_tray", false},
        {"force_internal_navigation", false}, {"enable_find", false},    {"new_window", true},
        {"navigation_buttons", false}, {"restore_last_url", true},       {"zoom", 100},
        {"min_width", 0.0},            {"min_height", 0.0},              {"ignore_certificate_errors", false},
        // Absent from the text: defaults.
        {"site_styles", true},         {"popover", false},               {"title", nullptr},
        {"transparent_title_bar", false}, {"hide_dock_icon", false},
    };
    for (const auto& [key, value] : expected.items()) EXPECT_EQ(page.at(key), value) << key;

    EXPECT_EQ(config->user_agent.macos,
              "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
              "Version/27.0 Safari/605.1.15");
    EXPECT_EQ(config->user_agent.linux_,
              "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/27.0 Safari/605.1.15");
    EXPECT_EQ(config->user_agent.windows,
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/158.0.0.0 Safari/537.36");
    EXPECT_FALSE(config->system_tray.macos);
    EXPECT_TRUE(config->system_tray.linux_);
    EXPECT_TRUE(config->system_tray.windows);
    EXPECT_EQ(config->system_tray_path, "");
    EXPECT_EQ(config->proxy_url, "");
    EXPECT_EQ(config->download_dir, "");
    EXPECT_FALSE(config->multi_instance || config->multi_window || config->basic_auth || config->launch_at_login);
    EXPECT_TRUE(config->content_blocking.empty());
    EXPECT_EQ(config->system_tray_resource, std::nullopt);
}

TEST(CompiledInConfig, PageObjectText) {
    auto config = parse_vyre_config(source_file("../../config/vyre.json"));
    ASSERT_TRUE(config.ok()) << config.error();
    const json page = config->windows[0].serialize();
    const std::string text = page.dump();

    // Sizes are floats in the text, zoom a whole number, an absent title null.
    for (const char* piece : {"\"width\":1200.0,", "\"height\":780.0,", "\"min_width\":0.0,", "\"min_height\":0.0,",
                              "\"zoom\":100}", "\"title\":null,"}) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " in " << text;
    }
    EXPECT_TRUE(page.at("zoom").is_number_unsigned());
    EXPECT_TRUE(page.at("width").is_number_float());

    // Keys in ascending byte order.
    std::vector<std::size_t> at;
    std::vector<std::string> names;
    for (const auto& [key, kind] : kWindowKeys) names.push_back(key);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) at.push_back(text.find("\"" + name + "\":"));
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    EXPECT_EQ(text.find("\"activation_shortcut\""), 1u);
}

TEST(ConfigRules, ShouldRestoreLastUrl) {
    struct Case {
        bool restore;
        std::string url_type;
        bool incognito;
        bool expected;
    };
    const std::vector<Case> cases = {
        {true, "web", false, true},
        {true, "local", false, false},
        {true, "web", true, false},
        {true, "local", true, false},
        {false, "web", false, false},
        {true, "Web", false, false},
        {true, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url_type + (c.restore ? " restore" : "") + (c.incognito ? " incognito" : ""));
        WindowConfig window;
        window.restore_last_url = c.restore;
        window.url_type = c.url_type;
        window.incognito = c.incognito;
        EXPECT_EQ(should_restore_last_url(window), c.expected);
    }
}

TEST(ConfigRules, RunsAsAccessory) {
    struct Case {
        std::string name;
        std::vector<std::pair<bool, bool>> windows;  // popover, hide_dock_icon
        bool tray_here;                              // the member this platform uses
        bool tray_elsewhere;                         // the other members
        bool expected;
    };
    const std::vector<Case> cases = {
        {"popover", {{true, false}}, false, false, true},
        {"popover with tray", {{true, false}}, true, false, true},
        {"hidden dock icon with tray", {{false, true}}, true, false, true},
        {"hidden dock icon without tray", {{false, true}}, false, false, false},
        {"hidden dock icon, tray only elsewhere", {{false, true}}, false, true, false},
        {"tray alone", {{false, false}}, true, true, false},
        {"only a later window asks", {{false, false}, {true, true}}, true, true, false},
        {"no windows", {}, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VyreConfig config;
        for (const auto& [popover, hide_dock_icon] : c.windows) {
            WindowConfig window;
            window.popover = popover;
            window.hide_dock_icon = hide_dock_icon;
            config.windows.push_back(window);
        }
        config.system_tray.linux_ = c.tray_here;
        config.system_tray.macos = config.system_tray.windows = c.tray_elsewhere;
        EXPECT_EQ(runs_as_accessory(config), c.expected);
    }
}

}  // namespace
}  // namespace vyre::config
