// The key combination that shows and hides the program from anywhere, sent
// as a user would (XTest, through xdotool), and the program's answer when
// the engine's web content process dies.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <set>
#include <thread>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/site_test.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kSitePort = 47801;  // tests/configs/shortcut.json and bad_shortcut.json
// shortcut.json binds "shift+CmdOrCtrl+K".
constexpr const char* kShortcut = "ctrl+shift+k";

class ActivationShortcut : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        site.page("/", test_page("<script>addEventListener('load', () => report('load'));</script>", "Home"));
    }

    size_t shown(Program& app) {
        size_t n = 0;
        for (const auto& w : x.app_windows(app.pid())) n += w.viewable;
        return n;
    }

    bool shown_becomes(Program& app, size_t n) {
        return wait_until([&] { return shown(app) == n; }, 10s);
    }

    // Keys to the whole display: no window has to have the focus.
    void press(const std::string& keys) {
        std::string command = "xdotool key --delay 20 " + keys;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Past the shortcut's 300 ms, so the next press counts.
    void settle() { std::this_thread::sleep_for(500ms); }
};

TEST_F(ActivationShortcut, HidesAndShowsEveryWindowAndActsOnceOnAQuickDoublePress) {
    Program app(test_program("shortcut"));
    ASSERT_TRUE(site.wait_for_report("load", 20s)) << app.standard_error();
    ASSERT_TRUE(shown_becomes(app, 1)) << "the main window never showed";
    auto main = x.only_app_window(app.pid());
    ASSERT_TRUE(main);
    std::string command = "xdotool windowfocus --sync " + std::to_string(main->id) + " key ctrl+n";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(shown_becomes(app, 2)) << "no second window";
    settle();

    press(kShortcut);
    EXPECT_TRUE(shown_becomes(app, 0)) << "the shortcut did not hide the windows\n" << app.standard_error();
    settle();
    press(kShortcut);
    EXPECT_TRUE(shown_becomes(app, 2)) << "the shortcut did not show the windows again";
    settle();

    // Two presses well within 300 ms: the first hides, the second is let go.
    press(std::string(kShortcut) + " " + kShortcut);
    EXPECT_TRUE(shown_becomes(app, 0)) << "the double press did not hide the windows";
    settle();
    EXPECT_EQ(shown(app), 0u) << "the second press of the pair acted too";
    EXPECT_EQ(app.standard_error().find("shortcut"), std::string::npos) << app.standard_error();
}

TEST_F(ActivationShortcut, AnUnreadableShortcutIsLoggedAndTheProgramRunsWithout) {
    Program app(test_program("bad_shortcut"));
    ASSERT_TRUE(site.wait_for_report("load", 20s)) << app.standard_error();
    EXPECT_TRUE(shown_becomes(app, 1));
    EXPECT_NE(app.standard_error().find("[Vyre] Invalid activation shortcut 'Hyper+K': 'Hyper' is not a modifier"),
              std::string::npos)
        << app.standard_error();
}

// The engine's web content processes of the program (its process group).
std::set<pid_t> web_processes(pid_t program) {
    std::set<pid_t> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string comm;
        std::getline(std::ifstream(entry.path() / "comm"), comm);
        if (!comm.starts_with("WebKitWebProces")) continue;
        std::string stat;
        std::getline(std::ifstream(entry.path() / "stat"), stat);
        auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0, pgrp = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &ppid, &pgrp) != 3) continue;
        if (pgrp == program && state != 'Z') out.insert(std::stoi(name));
    }
    return out;
}

void kill_web_processes(pid_t program) {
    auto all = web_processes(program);
    ASSERT_FALSE(all.empty()) << "no web content process";
    for (pid_t p : all) kill(p, SIGKILL);
}

// The program on a page that reports its loads, its first two deaths in the
// minute reloaded.
class WebContentRecovery : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        site.page("/", test_page("<script>addEventListener('load', () => report('load'));</script>", "Home"));
    }

    void reloaded_twice(Program& app) {
        ASSERT_TRUE(site.wait_for_report("load", 20s)) << app.standard_error();
        for (size_t death = 1; death <= 2; ++death) {
            kill_web_processes(app.pid());
            ASSERT_TRUE(site.wait_for_report("load", 15s, death + 1)) << "death " << death << " was not reloaded";
        }
    }
};

TEST_F(WebContentRecovery, TwoDeathsAMinuteAreReloadedAndTheThirdInAnyWindowIsNot) {
    Program app(test_program("shortcut"));
    ASSERT_NO_FATAL_FAILURE(reloaded_twice(app));

    // A window of its own that has not seen a death yet: the limit is the
    // application's.
    auto main = x.only_app_window(app.pid());
    ASSERT_TRUE(main);
    std::string command = "xdotool windowfocus --sync " + std::to_string(main->id) + " key ctrl+n";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(site.wait_for_report("load", 15s, 4)) << "the second window did not load";
    auto loads = site.count("/");
    kill_web_processes(app.pid());
    // Nothing to wait for but time: a refused reload does nothing at all.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(site.count("/"), loads) << "a third death within the minute was reloaded";
    EXPECT_TRUE(app.running());
}

// A window whose page died and was not brought back still takes the menu's
// keys. A key typed before the program hears of the death goes down with the
// page, so each is typed again until it acts.
TEST_F(WebContentRecovery, MenuKeysActOnAWindowLeftWithoutItsPage) {
    Program app(test_program("site"));
    ASSERT_NO_FATAL_FAILURE(reloaded_twice(app));
    auto window = x.only_app_window(app.pid());
    ASSERT_TRUE(window);
    auto press = [&](const char* key) {
        std::string command = "xdotool windowfocus --sync " + std::to_string(window->id) + " key " + key;
        return std::system(command.c_str()) == 0;
    };

    kill_web_processes(app.pid());  // the third in the minute: left without a page
    bool reloaded = false;
    for (int tries = 0; tries < 5 && !reloaded; ++tries) {
        ASSERT_TRUE(press("ctrl+r"));
        reloaded = site.wait_for_report("load", 3s, 4).has_value();
    }
    ASSERT_TRUE(reloaded) << "Ctrl+R did not load the page again\n" << app.standard_error();

    kill_web_processes(app.pid());  // the fourth: not reloaded either
    std::optional<int> status;
    for (int tries = 0; tries < 5 && !status; ++tries) {
        if (!press("ctrl+q")) break;  // gone between two tries
        status = app.wait_exit(3s);
    }
    if (!status) status = app.wait_exit(10s);
    EXPECT_EQ(status, 0) << "Ctrl+Q did not quit\n" << app.standard_error();
}

}  // namespace
}  // namespace vyre
