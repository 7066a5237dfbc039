// What an extension's pages hear of the app's tabs, windows and page loads,
// and the tab changes they may ask for.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/extension_test.h"
#include "support/url_handler.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using ExtensionTabs = ExtensionTest;

constexpr const char* kSite = "http://127.0.0.1:47801/";

std::vector<std::string> names(const json& events) {
    std::vector<std::string> out;
    for (const json& e : events) out.push_back(e["name"].get<std::string>());
    return out;
}

// The events of tabs and windows coming and going, without the loads of
// their pages.
json comings(const json& events) {
    json out = json::array();
    for (const json& e : events)
        if (e["name"] != "tabs.onUpdated" && !e["name"].get<std::string>().starts_with("webNavigation.")) out.push_back(e);
    return out;
}

// The events named `name`, in order.
std::vector<json> only(const json& events, const std::string& name) {
    std::vector<json> out;
    for (const json& e : events)
        if (e["name"] == name) out.push_back(e["args"]);
    return out;
}

TEST_F(ExtensionTabs, PagesHearTabsWindowsAndLoadsAndMoveTheirTab) {
    install("tab-watch");
    UrlHandler browser{session, {"http", "https"}};
    site.page("/", test_page("<title>Site</title><p>site</p>"));
    site.page("/page", test_page("<title>Page</title><p>page</p>"));
    Program app(test_program("multi_window"));

    json first = report("first", app);
    const int tab = first["tabId"];
    EXPECT_EQ(first["updated"]["id"], tab) << first.dump();

    // A load of the site: loading with its address, its title, complete;
    // the main frame's navigation from start to end.
    const json& load = first["load"];
    // Changes of the page before (its late title) and the title, which the
    // engine may tell before or after the end, aside.
    std::vector<json> updates;
    bool titled = false;
    for (const json& u : only(load, "tabs.onUpdated")) {
        EXPECT_EQ(u[0], tab) << load.dump();
        if (u[1].contains("title")) {
            titled = titled || (u[1] == json({{"title", "Page"}}) && u[2]["title"] == "Page");
            continue;
        }
        updates.push_back(u);
    }
    EXPECT_TRUE(titled) << load.dump();
    ASSERT_EQ(updates.size(), 2u) << load.dump();
    EXPECT_EQ(updates[0][1], json({{"status", "loading"}, {"url", std::string(kSite) + "page"}})) << load.dump();
    EXPECT_EQ(updates[0][2]["url"], std::string(kSite) + "page");
    EXPECT_EQ(updates[0][2]["status"], "loading");
    EXPECT_EQ(updates[1][1], json({{"status", "complete"}})) << load.dump();
    EXPECT_EQ(updates[1][2]["status"], "complete");
    std::vector<std::string> navigation;
    for (const std::string& n : names(load))
        if (n.starts_with("webNavigation.")) navigation.push_back(n);
    EXPECT_EQ(navigation, (std::vector<std::string>{"webNavigation.onBeforeNavigate", "webNavigation.onCommitted",
                                                    "webNavigation.onDOMContentLoaded", "webNavigation.onCompleted"}))
        << load.dump();
    for (const json& e : load)
        if (e["name"].get<std::string>().starts_with("webNavigation.")) {
            EXPECT_EQ(e["args"][0]["tabId"], tab) << e.dump();
            EXPECT_EQ(e["args"][0]["frameId"], 0) << e.dump();
            EXPECT_EQ(e["args"][0]["url"], std::string(kSite) + "page") << e.dump();
            EXPECT_GT(e["args"][0]["timeStamp"].get<double>(), 1.6e12) << e.dump();
        }

    // Off the site: refused, not opened.
    EXPECT_EQ(first["refused"], "Cannot load https://elsewhere.example/ in the app's window: it opens outside the app")
        << first.dump();
    EXPECT_EQ(first["refusedByCallback"], "Cannot load file:///etc/passwd in the app's window: it opens outside the app")
        << first.dump();
    EXPECT_EQ(first["activated"], tab);
    EXPECT_EQ(first["createdInApp"], "Extensions cannot open windows or tabs in this program") << first.dump();
    EXPECT_EQ(first["createdOutside"], "undefined") << first.dump();
    EXPECT_EQ(browser.got(), std::vector<std::string>{"https://elsewhere.example/query?q=1"});

    EXPECT_TRUE(first["reloaded"].is_null()) << first.dump();
    auto reload = first["reload"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(reload.begin(), reload.end(), "webNavigation.onBeforeNavigate"), reload.end()) << first.dump();
    EXPECT_EQ(reload.back(), "webNavigation.onCompleted") << first.dump();

    // A failed load ends in its error, not complete.
    const std::string nobody = "http://127.0.0.1:47899/";
    EXPECT_EQ(first["failed"], json::array({{"webNavigation.onBeforeNavigate", nobody},
                                            {"webNavigation.onErrorOccurred", nobody}}))
        << first.dump();
    EXPECT_NE(first["error"].get<std::string>().find("Connection refused"), std::string::npos) << first.dump();

    // A second window: a tab created, activated, its window focused.
    unsigned long one = x.wait_for_shown_app_window(app.pid(), 20s);
    ASSERT_NE(one, 0u) << app.standard_error();
    Program again(test_program("multi_window"));
    EXPECT_EQ(again.wait_exit(10s), 0) << again.standard_error();
    json second = comings(report("second", app));
    EXPECT_EQ(names(second), (std::vector<std::string>{"tabs.onCreated", "tabs.onActivated", "windows.onFocusChanged"}))
        << second.dump();
    const int two = second[0]["args"][0]["id"];
    EXPECT_NE(two, tab);
    EXPECT_EQ(second[0]["args"][0]["windowId"], 1);
    EXPECT_EQ(second[1]["args"][0], json({{"tabId", two}, {"windowId", 1}}));
    EXPECT_EQ(second[2]["args"][0], 1);

    // Closed, the second window's tab is removed when the next one comes.
    unsigned long two_window = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            for (const XWindowInfo& w : x.app_windows(app.pid()))
                if (w.viewable && w.id != one) two_window = w.id;
            return two_window != 0;
        },
        10s));
    x.request_close(two_window);
    ASSERT_TRUE(wait_until(
        [&] {
            for (const XWindowInfo& w : x.app_windows(app.pid()))
                if (w.id == two_window && w.viewable) return false;
            return true;
        },
        10s));
    Program third_launch(test_program("multi_window"));
    EXPECT_EQ(third_launch.wait_exit(10s), 0) << third_launch.standard_error();
    json third = comings(report("third", app));
    EXPECT_EQ(names(third), (std::vector<std::string>{"tabs.onRemoved", "tabs.onCreated", "tabs.onActivated",
                                                      "windows.onFocusChanged"}))
        << third.dump();
    EXPECT_EQ(third[0]["args"], json::array({two, {{"windowId", 1}, {"isWindowClosing", false}}})) << third.dump();
}

}  // namespace
}  // namespace vyre::test
