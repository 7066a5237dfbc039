// The window builder's decisions: script plan, sizes, page object, settings.
#include <gtest/gtest.h>

#include "app/window/script_plan.h"
#include "app/window/sizing.h"
#include "app/window/window_settings.h"

namespace vyre::window {
namespace {

using config::WindowConfig;
using shell::Frames;
using P = PageScript;

// The common starting point of the tests below, which change just the members they are about.
// Sizing relies on its 1200 by 780 as the values that fill in for an unset minimum, and the title
// stays unset here.
WindowConfig base_window() {
    WindowConfig w;
    w.url = "https://example.com/";
    w.url_type = "web";
    w.width = 1200;
    w.height = 780;
    w.resizable = true;
    return w;
}

std::vector<P> names(const std::vector<PlannedScript>& plan) {
    std::vector<P> out;
    for (auto& p : plan) out.push_back(p.script);
    return out;
}

// Comparing the full list fixes the order as well as the choice of scripts. The first two scripts
// run in all frames and the rest in the main frame alone.
TEST(ScriptPlan, DefaultOrderAndFrames) {
    auto plan = plan_page_scripts(base_window(), std::nullopt);
    std::vector<P> expected{P::PageConfig,  P::EveryFrame,  P::NativeHandle, P::InjectStyle,
                            P::Toast,       P::FullscreenPolyfill, P::Event, P::PageStyle,
                            P::Theme,       P::Passkeys,    P::UserScript};
    EXPECT_EQ(names(plan), expected);
    for (size_t i = 0; i < plan.size(); ++i)
        EXPECT_EQ(plan[i].frames, i < 2 ? Frames::All : Frames::MainOnly) << script_name(plan[i].script);
}

// Each row names only the scripts it is about, so a script added to the plan elsewhere does not
// disturb it. Full lists are compared in the tests before and after this one.
TEST(ScriptPlan, ConfigurationsThatChangeIt) {
    struct Case {
        const char* name;
        // Applied to a fresh base_window() for each row. An empty lambda leaves the window as it
        // is, so that the user script alone makes the difference.
        std::function<void(WindowConfig&)> change;
        std::optional<std::string> user_script;
        std::vector<P> present, absent;
    };
    // A user script that contains "__VYRE_SHELL__" brings the plain alias, on a web and on a local
    // site alike. A local site whose script does not name it gets the local alias, and a web site
    // in that case gets neither.
    std::vector<Case> cases{
        {"local site alias", [](auto& w) { w.url_type = "local"; }, "console.log(1)", {P::LegacyApiAliasLocal},
         {P::LegacyApiAliasPlain}},
        {"user script naming the API, web", [](auto&) {}, "window.__VYRE_SHELL__.core", {P::LegacyApiAliasPlain},
         {P::LegacyApiAliasLocal}},
        {"user script naming the API, local", [](auto& w) { w.url_type = "local"; }, "__VYRE_SHELL__",
         {P::LegacyApiAliasPlain}, {P::LegacyApiAliasLocal}},
        {"web without naming it: no alias", [](auto&) {}, "console.log(1)", {},
         {P::LegacyApiAliasPlain, P::LegacyApiAliasLocal}},
        {"find off: no find script", [](auto&) {}, std::nullopt, {}, {P::Find}},
        {"incognito: no passkeys", [](auto& w) { w.incognito = true; }, std::nullopt, {}, {P::Passkeys}},
        {"certificate errors ignored: no passkeys", [](auto& w) { w.ignore_certificate_errors = true; },
         std::nullopt, {}, {P::Passkeys}},
        {"forced dark: no page theme", [](auto& w) { w.dark_mode = true; }, std::nullopt, {}, {P::Theme}},
        {"transparent bar: sampled colour", [](auto& w) { w.transparent_title_bar = true; }, std::nullopt,
         {P::TitleBarColor}, {}},
        {"hidden bar wins over transparent", [](auto& w) {
             // Both options are set on purpose: with the bar hidden there is no colour to sample,
             // so the transparent setting must lose.
             w.transparent_title_bar = true;
             w.hide_title_bar = true;
         },
         std::nullopt, {}, {P::TitleBarColor}},
        {"no transparent bar: no sampling", [](auto&) {}, std::nullopt, {P::Theme}, {P::TitleBarColor}},
    };
    for (const auto& c : cases) {
        WindowConfig w = base_window();
        c.change(w);
        auto plan = names(plan_page_scripts(w, c.user_script));
        auto has = [&](P p) { return std::find(plan.begin(), plan.end(), p) != plan.end(); };
        for (P p : c.present) EXPECT_TRUE(has(p)) << c.name << ": " << script_name(p);
        for (P p : c.absent) EXPECT_FALSE(has(p)) << c.name << ": " << script_name(p);
        // The user script's entry comes last even in the rows that pass no user script: its place
        // in the plan does not depend on there being one.
        EXPECT_EQ(plan.back(), P::UserScript) << c.name;
    }
}

// Shows where the optional scripts go between the default ones: Find before Toast, TitleBarColor
// after Theme, and the alias directly before the user script that names it.
TEST(ScriptPlan, EverythingOnKeepsTheFixedOrder) {
    WindowConfig w = base_window();
    w.enable_find = true;
    w.transparent_title_bar = true;
    auto plan = names(plan_page_scripts(w, std::string("__VYRE_SHELL__")));
    std::vector<P> expected{P::PageConfig,   P::EveryFrame,
                            P::NativeHandle,  P::InjectStyle, P::Find,  P::Toast, P::FullscreenPolyfill,
                            P::Event,         P::PageStyle,   P::Theme, P::TitleBarColor, P::Passkeys,
                            P::LegacyApiAliasPlain,
                            P::UserScript};
    EXPECT_EQ(plan, expected);
}

// A script the build carries but no window gets, or one that is carried
// empty, is a feature that is not there.
TEST(ScriptPlan, EveryCarriedScriptIsPlannedAndHasText) {
    // The .def file is included with VYRE_PAGE_SCRIPT defined as two checks, so each of its
    // entries is tested without being listed here. A new entry that no plan takes up, or whose
    // text is empty, fails with its file name in the message.
    WindowConfig w = base_window();
    w.enable_find = true;
    w.transparent_title_bar = true;  // the one script only such a window gets
    auto plan = names(plan_page_scripts(w, std::nullopt));
    // The frame rules are no page script of their own: the web process makes
    // them for the scripts that ask.
#define VYRE_PAGE_SCRIPT(id, file, ...)                                                                  \
    EXPECT_EQ(std::find(plan.begin(), plan.end(), P::id) != plan.end(), P::id != P::FrameRules) << #file; \
    EXPECT_FALSE(script_source(P::id, "").empty()) << #file;
#include "app/window/scripts/page_scripts.def"
#undef VYRE_PAGE_SCRIPT
}

// The work area is divided by its scale before it caps the size, and its height is reduced by 40.
// On the 2x screen 2880 by 1750 becomes 1440 by 875, which leaves 1440 by 835, the same as on the
// 1x screen above it.
TEST(Sizing, FitToWorkArea) {
    struct Case {
        double width, height;
        std::optional<WorkArea> area;
        shell::Size expected;
    };
    // An area that cannot be used leaves the configured size alone instead of shrinking the window
    // to nothing. A height of 40 would leave 0, a width of 0 has no room, and a scale of 0 or NaN
    // allows no division.
    std::vector<Case> cases{
        {1600, 1000, WorkArea{1440, 875, 1}, {1440, 835}},
        {1600, 1000, WorkArea{2880, 1750, 2}, {1440, 835}},  // physical pixels on a 2x screen
        {1200, 780, WorkArea{1920, 1040, 1}, {1200, 780}},
        {1200, 780, std::nullopt, {1200, 780}},
        {1200, 780, WorkArea{1920, 40, 1}, {1200, 780}},  // too short to use
        {1200, 780, WorkArea{0, 1000, 1}, {1200, 780}},
        {1200, 780, WorkArea{1920, 1040, 0}, {1200, 780}},  // no scale: unusable, not a crash
        {1200, 780, WorkArea{1920, 1040, std::nan("")}, {1200, 780}},
    };
    for (const auto& c : cases) {
        WindowConfig w = base_window();
        w.width = c.width;
        w.height = c.height;
        EXPECT_EQ(fit_inner_size(w, c.area), c.expected) << c.width << "x" << c.height;
    }
}

// Zero means that a side has no minimum. If just one side is set, the other takes the configured
// size: 0 and 500 give 1200 by 500. With both at zero there is no minimum at all.
TEST(Sizing, MinimumSize) {
    struct Case {
        double min_w, min_h;
        std::optional<shell::Size> expected;
    };
    std::vector<Case> cases{
        {0, 0, std::nullopt},
        {0, 500, shell::Size{1200, 500}},
        {800, 0, shell::Size{800, 780}},
        {640, 480, shell::Size{640, 480}},
    };
    for (const auto& c : cases) {
        WindowConfig w = base_window();
        w.min_width = c.min_w;
        w.min_height = c.min_h;
        EXPECT_EQ(minimum_inner_size(w), c.expected) << c.min_w << "," << c.min_h;
    }
}

// json::parse throws on malformed text, which fails the calling test, so this helper also checks
// that the page object is valid JSON.
nlohmann::json page_object(const std::string& text) {
    auto object = nlohmann::json::parse(text);
    EXPECT_TRUE(object.is_object());
    return object;
}

TEST(PageConfig, AppWindowAndPopup) {
    WindowConfig w = base_window();
    // Set to false so that the value forced to true below can be told from the configured one.
    w.site_styles = false;
    auto app = page_object(page_config_json(w, false, false));
    // The count fixes the set of members, so adding or removing one means changing it here and in
    // the popup's check. It is taken before app[...] is used, since operator[] on a json object
    // inserts a missing key as null.
    EXPECT_EQ(app.size(), 33u);
    EXPECT_FALSE(app.contains("page_popup"));
    EXPECT_EQ(app["site_styles"], true);  // forced without an extension host
    EXPECT_TRUE(app["title"].is_null());

    // A popup's object has one member more than an app window's. The app window leaves page_popup
    // out instead of setting it to false.
    auto popup = page_object(page_config_json(w, false, true));
    EXPECT_EQ(popup["page_popup"], true);
    EXPECT_EQ(popup.size(), 34u);

    // With an extension host the configured false is kept.
    auto with_extensions = page_object(page_config_json(w, true, false));
    EXPECT_EQ(with_extensions["site_styles"], false);
}

// The two user agents differ so that a test can tell which platform's member was taken.
config::VyreConfig base_config() {
    config::VyreConfig c;
    c.windows = {base_window()};
    c.user_agent.linux_ = "TestAgent/1";
    c.user_agent.macos = "MacAgent/1";
    return c;
}

TEST(WindowSettings, FromConfiguration) {
    auto c = base_config();
    c.windows[0].title = "Norvik";
    c.windows[0].maximize = true;
    c.windows[0].always_on_top = true;
    c.proxy_url = "http://127.0.0.1:3128";
    // The request is filled by position. The fourth value asks for focus and the fifth names the
    // window to be related to, as the popup in the Variants test shows; here there is neither.
    WindowRequest req{"https://example.com/", std::nullopt, "vyre", false, std::nullopt, ""};
    auto s = window_settings(c, req, {});
    EXPECT_EQ(s.label, "vyre");
    EXPECT_EQ(s.title, "Norvik");
    EXPECT_TRUE(s.maximized);
    EXPECT_TRUE(s.always_on_top);
    EXPECT_EQ(s.user_agent, "TestAgent/1");  // the Linux member
    EXPECT_EQ(s.proxy_url, "http://127.0.0.1:3128");
    EXPECT_FALSE(s.focused);
    // Browser arguments stay empty because enable_wasm is not set; the Variants test has the other
    // case.
    EXPECT_TRUE(s.browser_args.empty());
    // Every planned script but the page object, which travels with the page's identity.
    EXPECT_EQ(s.scripts.size() + 1, plan_page_scripts(c.windows[0], std::nullopt).size());
    EXPECT_EQ(page_object(s.page_config)["title"], "Norvik");
    EXPECT_FALSE(page_object(s.page_config).contains("page_popup"));
}

// An empty title counts as none for the window, which then takes the program's name. The page
// object keeps the difference: null when nothing was configured, "" when an empty title was.
TEST(WindowSettings, AWindowWithoutATitleIsNamedAfterTheProgram) {
    struct Case {
        std::optional<std::string> configured;
        const char* title;
    };
    for (const Case& c : {Case{std::nullopt, "Norvik"}, Case{"", "Norvik"}, Case{"Mail", "Mail"}}) {
        auto cfg = base_config();
        cfg.windows[0].title = c.configured;
        BuildEnv env;
        env.app_name = "Norvik";
        auto s = window_settings(cfg, {"about:blank", std::nullopt, "vyre", false, std::nullopt, ""}, env);
        EXPECT_EQ(s.title, c.title) << c.configured.value_or("(none)");
        // The page still sees what was configured.
        EXPECT_EQ(page_object(s.page_config)["title"], c.configured ? nlohmann::json(*c.configured) : nullptr);
    }
}

// One configuration is used for both windows, so whatever differs between them comes from the
// request.
TEST(WindowSettings, Variants) {
    auto c = base_config();
    c.windows[0].popover = true;
    c.windows[0].maximize = true;
    c.windows[0].enable_wasm = true;
    // An emptied user agent must yield no value rather than an empty string, and a proxy address
    // that does not parse is dropped in the same way.
    c.user_agent.linux_.clear();
    c.proxy_url = "not a url";
    auto main = window_settings(c, {"about:blank", std::nullopt, "vyre", false, std::nullopt, ""}, {});
    EXPECT_FALSE(main.maximized);  // a popover main window never is
    EXPECT_FALSE(main.user_agent.has_value());
    EXPECT_FALSE(main.proxy_url.has_value());
    EXPECT_EQ(main.browser_args,
              (std::vector<std::string>{"--enable-features=SharedArrayBuffer", "--enable-unsafe-webgpu"}));
    // The configuration still has popover and maximize set, so a maximized popup shows that the
    // popover rule is limited to the main window.
    auto other = window_settings(c, {"about:blank", NewWindowFeatures{}, "vyre-popup-1", true, "vyre", ""}, {});
    EXPECT_TRUE(other.maximized);
    EXPECT_TRUE(other.focused);
    EXPECT_EQ(other.related_to, "vyre") << "a popup shares its opener's web process";
    EXPECT_EQ(page_object(other.page_config)["page_popup"], true);
}

// The saved colour needs three things together: a transparent bar, a bar that is not hidden, and
// the main window's label. Each of the last three rows breaks one of them.
TEST(WindowSettings, SavedTitleBarColourOnlyForTheTintedMainWindow) {
    struct Case {
        bool transparent, hidden;
        const char* label;
        bool applies;
    };
    std::vector<Case> cases{{true, false, "vyre", true},
                            {true, true, "vyre", false},
                            {false, false, "vyre", false},
                            {true, false, "vyre-1", false}};
    BuildEnv env;
    // The colour is on hand in every row, so a missing background colour can only come from the
    // window's own settings or label.
    env.saved_title_bar_color = shell::Rgb{10, 20, 30};
    for (const auto& c : cases) {
        auto cfg = base_config();
        cfg.windows[0].transparent_title_bar = c.transparent;
        cfg.windows[0].hide_title_bar = c.hidden;
        auto s = window_settings(cfg, {"about:blank", std::nullopt, c.label, false, std::nullopt, ""}, env);
        EXPECT_EQ(s.background_color.has_value(), c.applies) << c.label << c.transparent << c.hidden;
    }
}

// The same window is changed step by step, so the last check has both options set. Hiding the bar
// then leaves the first member true and flips the other two back.
TEST(WindowSettings, TitleBarStyle) {
    auto w = base_window();
    EXPECT_EQ(title_bar_style(w), (shell::TitleBarStyle{false, true, false}));
    w.transparent_title_bar = true;
    EXPECT_EQ(title_bar_style(w), (shell::TitleBarStyle{true, false, true}));
    w.hide_title_bar = true;
    EXPECT_EQ(title_bar_style(w), (shell::TitleBarStyle{true, true, false}));
}

}  // namespace
}  // namespace vyre::window
