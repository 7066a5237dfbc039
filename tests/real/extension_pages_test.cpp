// Extension pages from the Extensions menu: each in a window of its own,
// titled with the extension's name, one window per page.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program.h"
#include "support/site_test.h"
#include "support/window_manager.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Menus from the left: the application's, File, Edit, View, Navigation, Extensions.
constexpr const char* kToExtensions = "F10 Right Right Right Right Right";

class ExtensionPages : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        setenv("LANGUAGE", "en", 1);
        site.page("/", test_page("<p>home</p>"));
    }

    // The test's own extensions, installed where the program looks.
    void install(std::initializer_list<const char*> names) {
        fs::path folder = session.data_dir() / "Norvik" / "extensions";
        fs::create_directories(folder);
        for (const char* name : names)
            fs::copy(fs::path(VYRE_TEST_SOURCE_DIR) / "extensions" / name, folder / name, fs::copy_options::recursive);
    }

    // The shown windows of the program titled `title`.
    std::vector<XWindowInfo> shown_titled(Program& app, const std::string& title) {
        std::vector<XWindowInfo> out;
        for (const auto& w : x.top_windows(app.pid()))
            if (w.viewable && w.title == title) out.push_back(w);
        return out;
    }

    std::optional<XWindowInfo> wait_for_titled(Program& app, const std::string& title) {
        std::optional<XWindowInfo> found;
        wait_until(
            [&] {
                auto list = shown_titled(app, title);
                if (list.size() == 1) found = list.front();
                return found.has_value();
            },
            10s);
        return found;
    }

    unsigned long main_window(Program& app) { return x.wait_for_shown_app_window(app.pid(), 20s); }

    void choose(unsigned long window, const std::string& item_keys) {
        ASSERT_NE(window, 0u);
        x.type_keys(window, std::string(kToExtensions) + " " + item_keys + " Return");
    }
};

TEST_F(ExtensionPages, MenuOpensThePopupInItsWindowAndRaisesIt) {
    WindowManager wm{session};
    install({"reading-lamp", "quiet", "notes"});
    Program app(test_program("site"));
    unsigned long main = main_window(app);
    ASSERT_TRUE(site.wait_for("/", 20s)) << app.standard_error();

    // The items are the extensions with a page, by display name, in folder
    // order: Notes, then Reading Lamp; Quiet has none.
    choose(main, "Down Down");
    auto lamp = wait_for_titled(app, "Reading Lamp");
    ASSERT_TRUE(lamp) << "no popup window titled with the name\n" << app.standard_error();
    // Sized to its content, one short line: far below the options pages' 420 by 620.
    wait_until(
        [&] {
            auto shown = shown_titled(app, "Reading Lamp");
            if (shown.size() == 1) lamp = shown.front();
            return lamp->width < 420 && lamp->height < 620;
        },
        10s);
    EXPECT_GE(lamp->width, 25);
    EXPECT_LE(lamp->width, 250);
    EXPECT_GE(lamp->height, 25);
    EXPECT_LE(lamp->height, 120);
    auto loaded = site.wait_for_report("popup", 10s);
    ASSERT_TRUE(loaded) << "the popup page did not load\n" << app.standard_error();
    EXPECT_EQ((*loaded)["href"], "webkit-extension://reading-lamp/popup/index.html");

    // Chosen again while minimised: the same window comes back, no second one.
    x.minimize(lamp->id);
    ASSERT_TRUE(wait_until([&] { return shown_titled(app, "Reading Lamp").empty(); }, 5s));
    choose(main, "Down Down");
    auto again = wait_for_titled(app, "Reading Lamp");
    ASSERT_TRUE(again) << "the minimised popup window did not come back";
    EXPECT_EQ(again->id, lamp->id);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(shown_titled(app, "Reading Lamp").size(), 1u);
    EXPECT_FALSE(site.wait_for_report("popup", 1s, 2)) << "raising the window loaded its page again";

    // The first item is the other extension's options page.
    choose(main, "Down");
    auto notes = wait_for_titled(app, "Notes");
    ASSERT_TRUE(notes) << app.standard_error();
    EXPECT_TRUE(site.wait_for_report("options", 10s));
    EXPECT_EQ(shown_titled(app, "Quiet").size(), 0u);

    // Closed, it is built anew on the next choice.
    x.request_close(lamp->id);
    ASSERT_TRUE(wait_until([&] { return shown_titled(app, "Reading Lamp").empty(); }, 5s));
    choose(main, "Down Down");
    ASSERT_TRUE(wait_for_titled(app, "Reading Lamp")) << "no new window after closing the first";
    EXPECT_TRUE(site.wait_for_report("popup", 10s, 2));
}

TEST_F(ExtensionPages, APageThatClosesItselfClosesItsWindow) {
    WindowManager wm{session};
    install({"sun-dial"});
    Program app(test_program("site"));
    unsigned long main = main_window(app);
    ASSERT_TRUE(site.wait_for("/", 20s)) << app.standard_error();
    choose(main, "Down");
    ASSERT_TRUE(site.wait_for_report("closing", 10s)) << "the popup did not load\n" << app.standard_error();
    EXPECT_TRUE(wait_until([&] { return shown_titled(app, "Sun Dial").empty(); }, 10s)) << "its window stayed";
    // Gone for good: the next choice builds a new one.
    choose(main, "Down");
    EXPECT_TRUE(site.wait_for_report("closing", 10s, 2)) << app.standard_error();
}

// An extension with a popup and an options page: the menu has an item for
// each, the popup may open the options page, and both pages' console goes
// to the log.
TEST_F(ExtensionPages, OptionsPageBesideThePopupFromTheMenuAndFromTheExtension) {
    WindowManager wm{session};
    install({"switchboard"});
    Program app(test_program("site"));
    unsigned long main = main_window(app);
    ASSERT_TRUE(site.wait_for("/", 20s)) << app.standard_error();

    // The second item: the options page.
    choose(main, "Down Down");
    auto options = site.wait_for_report("options", 10s);
    ASSERT_TRUE(options) << "the menu's options item opened nothing\n" << app.standard_error();
    EXPECT_EQ((*options)["href"], "webkit-extension://switchboard/options.html");
    auto window = wait_for_titled(app, "Switchboard");
    ASSERT_TRUE(window) << app.standard_error();
    const char* warned = "[Vyre] The extension switchboard (/options.html) console.warn: switchboard options open\n";
    EXPECT_TRUE(wait_until([&] { return app.standard_error().find(warned) != std::string::npos; }, 10s))
        << app.standard_error();
    x.request_close(window->id);
    ASSERT_TRUE(wait_until([&] { return shown_titled(app, "Switchboard").empty(); }, 10s));

    // The first: the popup, which opens the options page once it has loaded.
    choose(main, "Down");
    auto popup = site.wait_for_report("popup", 10s);
    ASSERT_TRUE(popup) << "the popup did not load\n" << app.standard_error();
    EXPECT_EQ((*popup)["href"], "webkit-extension://switchboard/popup.html");
    EXPECT_TRUE(site.wait_for_report("options", 10s, 2)) << "the popup could not open the options page\n"
                                                         << app.standard_error();
    EXPECT_TRUE(wait_until([&] { return shown_titled(app, "Switchboard").size() == 2; }, 10s))
        << "not one window for each page";
    const char* told = "[Vyre] The extension switchboard (/popup.html) console.info: switchboard popup open\n";
    EXPECT_TRUE(wait_until([&] { return app.standard_error().find(told) != std::string::npos; }, 10s))
        << app.standard_error();
}

TEST_F(ExtensionPages, TheMenuNamesExtensionsInTheUsersLanguage) {
    setenv("LANGUAGE", "de_AT", 1);
    WindowManager wm{session};
    install({"switchboard"});
    Program app(test_program("site"));
    unsigned long main = main_window(app);
    ASSERT_TRUE(site.wait_for("/", 20s)) << app.standard_error();
    choose(main, "Down");
    ASSERT_TRUE(site.wait_for_report("popup", 10s)) << app.standard_error();
    EXPECT_TRUE(wait_until([&] { return !shown_titled(app, "Stellwerk").empty(); }, 10s))
        << "the popup's window is not titled with the German name";
    EXPECT_TRUE(shown_titled(app, "Switchboard").empty());
}

}  // namespace
}  // namespace vyre::test
