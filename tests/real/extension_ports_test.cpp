// Ports between an extension's scripts: a content script and the
// background both ways, a popup and the background, a port nobody takes,
// and the other end hearing a disconnect, a navigation or a closed window.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/extension_test.h"
#include "support/window_manager.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using ExtensionPorts = ExtensionTest;

const json kClean = {{"lastError", nullptr}, {"error", nullptr}};

TEST_F(ExtensionPorts, ContentScriptAndBackgroundTalkOnPortsBothWays) {
    install("ports");
    site.page("/", test_page("<p id='talk'>talk</p>"));
    site.page("/next", test_page("<p>next</p>"));
    Program app(test_program("site"));

    json sender = report("numbers-sender", app);
    EXPECT_EQ(sender, json({{"id", "ports"}, {"tab", "number"}, {"frameId", 0}, {"url", site.url("/")}}))
        << sender.dump();
    // Each reply on the port it came by, in order.
    json echoed = report("numbers-echoed", app);
    EXPECT_EQ(echoed, json({{"echoes", {1, 2, 3}}, {"same", true}})) << echoed.dump();
    // The background's own port to the tab, answered by its content script.
    json answered = report("tab-answered", app);
    EXPECT_EQ(answered, json({{"answer", "who are you"}, {"name", "from-background"}})) << answered.dump();
    // Each end hears the other's disconnect, never its own.
    EXPECT_EQ(report("tab-port-gone", app), json({{"name", "from-background"}}));
    EXPECT_EQ(report("bye-gone", app), kClean);
    // The page navigating away ends its content script's port.
    report("navigating", app);
    EXPECT_EQ(report("stay-gone", app), kClean);
    EXPECT_TRUE(site.wait_for("/next", 10s));
}

TEST_F(ExtensionPorts, APortNobodyTakesDisconnectsAtOnceAndAFrameGetsNone) {
    install("ports-unheard");
    site.page("/", test_page("<iframe src='/frame'></iframe>"));
    site.page("/frame", "<!doctype html><p>frame</p>");
    Program app(test_program("site"));
    const char* thrown = "Attempting to use a disconnected port object";
    const char* nobody = "Could not establish connection. Receiving end does not exist.";
    json r = report("unheard", app);
    EXPECT_EQ(r, json({{"lastError", nobody}, {"error", nobody}, {"thrown", thrown}})) << r.dump();
    const char* refused = "Ports reach a tab's top frame only";
    r = report("unheard-in-frame", app);
    EXPECT_EQ(r, json({{"lastError", refused}, {"error", refused}, {"thrown", thrown}})) << r.dump();
}

TEST_F(ExtensionPorts, APopupTalksToTheBackgroundUntilItsWindowCloses) {
    setenv("LANGUAGE", "en", 1);
    WindowManager wm{session};
    install("ports");
    site.page("/", test_page("<p>site</p>"));
    Program app(test_program("site"));
    unsigned long main = x.wait_for_shown_app_window(app.pid(), 20s);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(site.wait_for("/", 20s)) << app.standard_error();

    // Menus from the left: the application's, File, Edit, View, Navigation,
    // Extensions; its one item opens the popup.
    x.type_keys(main, "F10 Right Right Right Right Right Down Return");
    EXPECT_EQ(report("popup-echoed", app), json({{"echo", {{"from", "/popup.html"}}}}));
    unsigned long popup = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            for (const auto& w : x.top_windows(app.pid()))
                if (w.viewable && w.title == "Ports") popup = w.id;
            return popup != 0;
        },
        10s))
        << app.standard_error();
    x.request_close(popup);
    EXPECT_EQ(report("popup-gone", app), kClean);
}

}  // namespace
}  // namespace vyre::test
