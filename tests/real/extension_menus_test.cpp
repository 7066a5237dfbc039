// An extension's context-menu items in the app window's context menu: the
// user right-clicks a selection and a link, picks the extension's items by
// keyboard, and its background hears what was clicked.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

#include "support/extension_test.h"
#include "support/window_manager.h"

#include <X11/Xlib.h>

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using ExtensionMenus = ExtensionTest;

// The page's parts in wide bands well below the window's menu bar: a
// selected paragraph, a link, a subframe, then nothing.
constexpr const char* kPage = R"(
  <style>
    body { margin: 0; font: 40px sans-serif; }
    p, a, iframe { display: block; height: 150px; margin: 0 0 30px; border: 0; width: 100%; }
  </style>
  <p id="words">pointed words</p>
  <a id="out" href="/target">a link to follow</a>
  <iframe src="/inner"></iframe>
  <script>
    // A right click on the link leaves the selection behind.
    addEventListener('contextmenu', (e) => { if (e.target.closest('a')) getSelection().removeAllRanges(); });
    addEventListener('load', () => {
      getSelection().selectAllChildren(document.getElementById('words'));
      report('ready', {selection: String(getSelection())});
    });
  </script>)";

// The popups (override-redirect windows) that show on the screen: a
// context menu is one.
int shown_popups() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return -1;
    auto old = XSetErrorHandler(+[](Display*, XErrorEvent*) { return 0; });
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int shown = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, children[i], &a) && a.override_redirect && a.map_state == IsViewable &&
                a.width > 20 && a.height > 20)
                ++shown;
        }
        XFree(children);
    }
    XSync(display, False);
    XSetErrorHandler(old);
    XCloseDisplay(display);
    return shown;
}

// Right-clicks x, y of the window, waits for the context menu, types
// `keys` into it and waits for it to close.
::testing::AssertionResult pick(unsigned long window, int x, int y, const std::string& keys) {
    int before = shown_popups();
    std::string click = "xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                        std::to_string(y) + " click 3";
    if (std::system(click.c_str()) != 0) return ::testing::AssertionFailure() << "xdotool failed";
    if (!wait_until([&] { return shown_popups() > before; }, 10s)) return ::testing::AssertionFailure() << "no menu";
    if (std::system(("xdotool key --delay 120 " + keys).c_str()) != 0)
        return ::testing::AssertionFailure() << "xdotool failed";
    if (!wait_until([&] { return shown_popups() == before; }, 10s))
        return ::testing::AssertionFailure() << "the menu stayed open";
    return ::testing::AssertionSuccess();
}

TEST_F(ExtensionMenus, ItemsForASelectionAndALinkTellTheBackgroundWhatWasClicked) {
    WindowManager wm{session};
    install("pointer");
    site.page("/", test_page(kPage));
    site.page("/inner", test_page("<p>framed</p>"));
    Program app(test_program("site"));
    json ready = report("menus-ready", app);
    EXPECT_EQ(ready["more"], 1) << ready.dump();
    EXPECT_EQ(ready["duplicate"], "first") << ready.dump();
    EXPECT_EQ(ready["error"], "Cannot create item with duplicate id first") << ready.dump();
    EXPECT_EQ(report("ready", app)["selection"], "pointed words");
    unsigned long window = x.wait_for_shown_app_window(app.pid(), 20s);
    ASSERT_NE(window, 0u);
    const std::string home = "http://127.0.0.1:47801/";

    // The extension's items are the menu's last: a submenu named for it,
    // as it has several. On the selection: "Find", then "More".
    ASSERT_TRUE(pick(window, 200, 80, "Up Right Return")) << app.standard_error();
    json clicked = report("clicked", app, 1);
    EXPECT_EQ(clicked["info"]["menuItemId"], "find") << clicked.dump();
    EXPECT_EQ(clicked["info"]["selectionText"], "pointed words") << clicked.dump();
    EXPECT_EQ(clicked["info"]["pageUrl"], home) << clicked.dump();
    EXPECT_EQ(clicked["info"]["editable"], false) << clicked.dump();
    EXPECT_FALSE(clicked["info"].contains("frameUrl")) << clicked.dump();
    EXPECT_EQ(clicked["tab"]["url"], home) << clicked.dump();
    EXPECT_TRUE(clicked["tab"]["id"].is_number_integer()) << clicked.dump();

    // On the link: "Pointer link" first; no selection is left.
    ASSERT_TRUE(pick(window, 200, 280, "Up Right Return")) << app.standard_error();
    clicked = report("clicked", app, 2);
    EXPECT_EQ(clicked["info"]["menuItemId"], "link") << clicked.dump();
    EXPECT_EQ(clicked["info"]["linkUrl"], home + "target") << clicked.dump();
    EXPECT_FALSE(clicked["info"].contains("selectionText")) << clicked.dump();

    // The submenu of two, after it: its first item.
    ASSERT_TRUE(pick(window, 200, 280, "Up Right Down Right Return")) << app.standard_error();
    clicked = report("clicked", app, 3);
    EXPECT_EQ(clicked["info"]["menuItemId"], "first") << clicked.dump();
    EXPECT_EQ(clicked["info"]["parentMenuItemId"], 1) << clicked.dump();
    EXPECT_EQ(clicked["info"]["linkUrl"], home + "target") << clicked.dump();

    // In the subframe, the page item too, with the frame's address.
    ASSERT_TRUE(pick(window, 200, 460, "Up Right Return")) << app.standard_error();
    clicked = report("clicked", app, 4);
    EXPECT_EQ(clicked["info"]["menuItemId"], "page") << clicked.dump();
    EXPECT_EQ(clicked["info"]["frameUrl"], home + "inner") << clicked.dump();
    EXPECT_EQ(clicked["info"]["pageUrl"], home) << clicked.dump();

    // Below them all, the page alone.
    ASSERT_TRUE(pick(window, 200, 585, "Up Right Return")) << app.standard_error();
    clicked = report("clicked", app, 5);
    EXPECT_EQ(clicked["info"]["menuItemId"], "page") << clicked.dump();
    EXPECT_FALSE(clicked["info"].contains("linkUrl")) << clicked.dump();
    EXPECT_FALSE(clicked["info"].contains("frameUrl")) << clicked.dump();
}

}  // namespace
}  // namespace vyre::test
