// The extensions Debian packages, installed from the packages' folders and
// used as a user would: by the Extensions menu, the keyboard and the mouse.
// Each test skips when its package is not installed (scripts/install-deps.sh
// installs them). The popups are read as a screen reader reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>

#include "support/accessibility.h"
#include "support/extension_test.h"
#include "support/url_handler.h"
#include "support/window_manager.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Menus from the left: the application's, File, Edit, View, Navigation, Extensions.
constexpr const char* kToExtensions = "F10 Right Right Right Right Right";

struct Package {
    const char* name;    // the Debian package
    const char* folder;  // where it unpacks the extension
    const char* as;      // the folder name it is installed under
};

constexpr Package kFormHistory{"webext-form-history-control", "/usr/share/webext/form-history-control",
                               "form-history-control"};
constexpr Package kDebianButtons{"webext-debianbuttons", "/usr/share/webext/debian-buttons", "debian-buttons"};
constexpr Package kPrivacyBadger{"webext-privacy-badger", "/usr/share/webext/privacy-badger", "privacy-badger"};
constexpr Package kUblock{"webext-ublock-origin-firefox",
                          "/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/uBlock0@raymondhill.net",
                          "ublock-origin"};
constexpr Package kKeePassXC{"webext-keepassxc-browser", "/usr/share/webext/keepassxc-browser", "keepassxc-browser"};

class ExtensionPackages : public ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        setenv("LANGUAGE", "en", 1);
        // The popups are read through the accessibility bus.
        unsetenv("NO_AT_BRIDGE");
    }

    // False (and the test skipped) when the package is not installed.
    bool install_package(const Package& p) {
        if (!fs::exists(fs::path(p.folder) / "manifest.json")) return false;
        install_from(p.folder, p.as);
        return true;
    }

    static bool has_background(const Package& p) {
        std::ifstream in(fs::path(p.folder) / "manifest.json");
        return nlohmann::json::parse(in, nullptr, false).contains("background");
    }

    unsigned long main_window(Program& app) { return x.wait_for_shown_app_window(app.pid(), 20s); }

    void choose(unsigned long window, const std::string& item_keys) {
        ASSERT_NE(window, 0u);
        x.type_keys(window, std::string(kToExtensions) + " " + item_keys + " Return");
    }

    // The text of the program's window titled `title` once it holds `wanted`.
    std::string wait_for_text(Program& app, const std::string& title, const std::string& wanted) {
        std::string last;
        wait_until(
            [&] {
                last = a11y.window_text(app.pid(), title).value_or("");
                return last.find(wanted) != std::string::npos;
            },
            20s);
        return last;
    }

    // The names the log says the extension `id` asked for and did not get.
    static std::set<std::string> lacked(const std::string& log, const std::string& id) {
        const std::string head = "[Vyre] The extension " + id + " asked for ";
        const std::string tail = ", which this program does not have";
        std::set<std::string> names;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(head, 0) == 0 && line.size() > head.size() + tail.size() &&
                line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                names.insert(line.substr(head.size(), line.size() - head.size() - tail.size()));
        return names;
    }

    // What the extension `id`'s pages wrote as errors (what stopped them).
    static std::vector<std::string> errors(const std::string& log, const std::string& id) {
        const std::string head = "[Vyre] The extension " + id + " (";
        std::vector<std::string> lines;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(head, 0) == 0 && line.find(") console.error: ") != std::string::npos)
                lines.push_back(line.substr(std::string("[Vyre] ").size()));
        return lines;
    }

    Accessibility a11y;
};

#define INSTALL_OR_SKIP(package)                                                              \
    if (!install_package(package))                                                            \
        GTEST_SKIP() << (package).name << " is not installed (" << (package).folder << " has " \
                     << "no manifest.json): run scripts/install-deps.sh"

// With each package installed the site still loads, the program keeps
// running, and what its background lacks shows in the log: the names are
// printed, so that a run tells how far each gets.
TEST_F(ExtensionPackages, EachPackageLoadsBesideTheSite) {
    site.page("/", test_page("<form><input name=q></form>"));
    size_t run = 0;
    for (const Package& p : {kFormHistory, kDebianButtons, kPrivacyBadger, kUblock, kKeePassXC}) {
        SCOPED_TRACE(p.name);
        fs::remove_all(extensions());
        if (!install_package(p)) {
            std::cout << p.name << ": not installed, not run\n";
            continue;
        }
        Program app(test_program("site"));
        ASSERT_TRUE(site.wait_for("/", 20s, ++run)) << app.standard_error();
        ASSERT_NE(main_window(app), 0u) << app.standard_error();
        // Each of these backgrounds lacks a name as it starts (debian-buttons
        // has none): the first such line says it ran.
        if (has_background(p)) wait_until([&] { return !lacked(app.standard_error(), p.as).empty(); }, 20s);
        EXPECT_TRUE(app.running()) << app.standard_error();
        std::cout << p.name << " lacks:";
        for (const auto& name : lacked(app.standard_error(), p.as)) std::cout << " " << name;
        std::cout << "\n";
        for (const auto& line : errors(app.standard_error(), p.as)) std::cout << "  " << line << "\n";
    }
}

// A field typed in and its form submitted: Form History Control's popup
// lists the value. The form answers into a frame, so that the page, whose
// content script sends what was typed on its next round (every few
// seconds), stays; until then the popup, read when it opens, lists
// nothing, so it is opened again until it does.
TEST_F(ExtensionPackages, FormHistoryControlListsAFieldTypedAndSubmitted) {
    INSTALL_OR_SKIP(kFormHistory);
    WindowManager wm{session};
    site.page("/", test_page("<form action=/sent target=out><input name=colour autofocus></form>"
                             "<iframe name=out></iframe>"));
    site.page("/sent", test_page("<p>sent</p>"));
    Program app(test_program("site"));
    unsigned long main = main_window(app);
    ASSERT_TRUE(site.wait_for("/", 20s)) << app.standard_error();

    x.type_keys(main, "t e a l g r e e n Return");
    ASSERT_TRUE(site.wait_for("/sent", 10s)) << "the form was not submitted\n" << app.standard_error();
    const std::string title = "Form History Control (II)";
    std::string text;
    bool listed = wait_until(
        [&] {
            for (const auto& w : x.top_windows(app.pid()))
                if (w.viewable && w.title == title) x.request_close(w.id);
            if (!wait_until([&] { return !a11y.window_text(app.pid(), title); }, 10s)) return false;
            // Its items: the popup, then the options page.
            choose(main, "Down");
            text = wait_for_text(app, title, "entries");
            return text.find("tealgreen") != std::string::npos;
        },
        40s);
    EXPECT_TRUE(listed) << "the popup does not list the value\n" << text << app.standard_error();
    EXPECT_NE(text.find("colour"), std::string::npos) << text;
}

// A package name copied in the site, then "Package tracker" in the popup:
// the tab goes to the tracker's page, which is outside the site, so the
// desktop's browser gets it.
TEST_F(ExtensionPackages, DebianQueryOpensItsAddressOutside) {
    INSTALL_OR_SKIP(kDebianButtons);
    WindowManager wm{session};
    UrlHandler browser{session, {"http", "https"}};
    site.page("/", test_page("<input id=q value=dpkg autofocus>"));
    Program app(test_program("site"));
    unsigned long main = main_window(app);
    ASSERT_TRUE(site.wait_for("/", 20s)) << app.standard_error();
    x.type_keys(main, "ctrl+a ctrl+c");

    choose(main, "Down");
    // The popup puts what the clipboard holds into its field.
    std::string text = wait_for_text(app, "Debian queries", "dpkg");
    ASSERT_NE(text.find("dpkg"), std::string::npos) << "the popup did not read the clipboard\n"
                                                    << text << app.standard_error();
    // The engine does not show the query buttons to a screen reader; each
    // starts its row, whose "site" link it does show: the second row is
    // "Package tracker", from the left edge of the field above.
    auto field = a11y.boxes_of(app.pid(), "Debian queries", "dpkg");
    auto links = a11y.boxes_of(app.pid(), "Debian queries", "site");
    ASSERT_EQ(field.size(), 1u) << text;
    ASSERT_GE(links.size(), 2u) << text;
    std::optional<XWindowInfo> popup;
    for (const auto& w : x.top_windows(app.pid()))
        if (w.viewable && w.title == "Debian queries") popup = w;
    ASSERT_TRUE(popup);
    // A middle click, as for a new tab: the query goes to tabs.create, and
    // so to the browser. (A plain click sends the app's window there, which
    // goes to the browser once the other site answers: none does here.)
    x.click(popup->id, field[0].x + 12 - popup->x, links[1].y + links[1].height / 2 - popup->y, 2);

    const std::string wanted = "https://tracker.debian.org/dpkg";
    EXPECT_TRUE(wait_until(
        [&] {
            auto got = browser.got();
            return std::find(got.begin(), got.end(), wanted) != got.end();
        },
        20s))
        << "the browser did not get " << wanted << "\n"
        << testing::PrintToString(browser.got()) << app.standard_error();
}

// A page that loads a picture from another site which sets a cookie.
// Privacy Badger finds trackers only through blocking webRequest, which
// this program cannot give: its popup opens with the site's controls, and
// the log says where its background stops.
TEST_F(ExtensionPackages, PrivacyBadgersPopupOpensAndItsBackgroundStopsAtWebRequest) {
    INSTALL_OR_SKIP(kPrivacyBadger);
    WindowManager wm{session};
    HttpServer tracker{0, "127.0.0.2"};
    tracker.route("/pixel.gif", [](const Request&) {
        Response r(200, "image/gif", std::string("GIF89a\1\0\1\0\0\0\0;", 14));
        r.headers["Set-Cookie"] = "uid=4f2a9c; Max-Age=86400";
        return r;
    });
    site.page("/", test_page("<img src=\"" + tracker.url("/pixel.gif") + "\">"));
    Program app(test_program("site"));
    unsigned long main = main_window(app);
    ASSERT_TRUE(site.wait_for("/", 20s)) << app.standard_error();
    ASSERT_TRUE(tracker.wait_for("/pixel.gif", 20s)) << app.standard_error();

    // Its items: the popup, then the options page.
    choose(main, "Down");
    const std::string controls = "Disable Privacy Badger for this site";
    std::string text = wait_for_text(app, "Privacy Badger", controls);
    EXPECT_NE(text.find(controls), std::string::npos) << text << app.standard_error();
    std::string log = app.standard_error();
    EXPECT_NE(log.find("The extension privacy-badger asked for webRequest,"), std::string::npos) << log;
    for (const char* built : {"browserAction", "cookies", "tabs.", "webNavigation"})
        EXPECT_EQ(log.find(std::string("The extension privacy-badger asked for ") + built), std::string::npos)
            << built << "\n" << log;
}

}  // namespace
}  // namespace vyre::test
