// The program under faults it does not control: a full disk, a kill in the
// middle of a save, damaged state files, a web process that dies under a
// command, desktop services that drop off the bus mid-call.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <dirent.h>
#include <signal.h>
#include <utime.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <regex>

#include "support/bus_peer.h"
#include "support/desktop_peers.h"
#include "support/file_manager.h"
#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/site_test.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether the file holds exactly `text`; its start when not, as files may be huge.
::testing::AssertionResult holds(const fs::path& path, const std::string& text) {
    auto now = read_file(path);
    if (now == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path.filename() << " holds "
                                         << (now ? std::to_string(now->size()) + " bytes: " + now->substr(0, 80)
                                                 : std::string("nothing"))
                                         << ", not " << text.size() << " bytes: " << text.substr(0, 80);
}

// Every entry of a folder, hidden ones included.
std::vector<std::string> listed(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The pids of the program's web content processes.
std::vector<pid_t> web_processes(pid_t program) {
    std::vector<pid_t> found;
    for (const auto& e : fs::directory_iterator("/proc")) {
        pid_t pid = atoi(e.path().filename().c_str());
        if (pid <= 0) continue;
        auto comm = read_file(e.path() / "comm");
        auto stat = read_file(e.path() / "stat");
        if (!comm || !stat || comm->rfind("WebKitWebProces", 0) != 0) continue;
        // "pid (comm) state ppid ...": the web process is the program's child.
        auto close = stat->rfind(')');
        if (close == std::string::npos) continue;
        pid_t parent = 0;
        char state = 0;
        if (sscanf(stat->c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == program)
            found.push_back(pid);
    }
    return found;
}

class Faults : public SiteTest {
protected:
    fs::path downloads = session.home() / "Fetched";

    void SetUp() override {
        SiteTest::SetUp();
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        fs::create_directories(session.home() / "config");
        std::ofstream(session.home() / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
    }

    json report(const std::string& name, Program& app, size_t nth = 1) {
        auto found = site.wait_for_report(name, 20s, nth);
        if (!found) ADD_FAILURE() << "no report " << name << "\n" << app.standard_error();
        return found.value_or(json());
    }

    bool logged(Program& app, const std::string& text) {
        return wait_until([&] { return app.standard_error().find(text) != std::string::npos; }, 10s);
    }
};

TEST_F(Faults, FullDiskFailsTheDownloadWithoutAPartialFileAndSaysSo) {
    Gates gates{site, {"go"}};
    site.route("/big.bin", [](const Request&) { return Response{200, "application/octet-stream", std::string(1 << 20, 'b')}; });
    site.page("/", std::string("<!doctype html><html><head>") + kPageScript + kToastLog + R"(</head><body><script>
      addEventListener('load', async () => {
        report('ready');
        await gate('go');
        const params = {url: new URL('/big.bin', location.href).href, filename: 'big.bin'};
        const answer = await outcome(__VYRE_NATIVE__.core.invoke('download_file', {params}));
        report('done', {answer, seen: await settled(2)});
      });
    </script></body></html>)");

    Program app(test_program("site"), {.stderr_through_pipe = true});
    report("ready", app);
    app.limit_file_size(64 * 1024);
    gates.open("go");
    json r = report("done", app);
    EXPECT_EQ(r["answer"]["ok"], false) << r;
    EXPECT_NE(r["answer"]["error"].dump().find("File too large"), std::string::npos) << r;
    EXPECT_EQ(r["seen"], json({"Start downloading~", "Cannot save to the download directory~"})) << r;
    EXPECT_EQ(listed(downloads), std::vector<std::string>{}) << "a partial file was left";
    EXPECT_TRUE(app.running());
}

TEST_F(Faults, FullDiskKeepsTheOldStateFilesWholeAndLogsIt) {
    Gates gates{site, {"go"}};
    const fs::path dir = session.app_data_dir();
    fs::create_directories(dir);
    const std::string old_color = "10,20,30";
    const std::string old_windows = R"({"vyre": {"width": 700, "height": 500, "x": 40, "y": 30, "maximized": false,
        "visible": true, "decorated": true, "fullscreen": false}})";
    std::ofstream(dir / "title-bar-color.txt") << old_color;
    std::ofstream(dir / "window-state.json") << old_windows;
    site.page("/", test_page(R"(<script>
      addEventListener('load', async () => {
        report('ready');
        await gate('go');
        const answer = await outcome(__VYRE_NATIVE__.core.invoke('set_title_bar_color', {red: 200, green: 30, blue: 60}));
        report('done', {answer});
      });
    </script>)"));

    Program app(test_program("title_bar"), {.stderr_through_pipe = true});
    report("ready", app);
    app.limit_file_size(0);
    gates.open("go");
    report("done", app);
    EXPECT_TRUE(logged(app, "Could not remember the title bar color")) << app.standard_error();
    EXPECT_NE(app.standard_error().find("File too large"), std::string::npos) << app.standard_error();
    EXPECT_EQ(read_file(dir / "title-bar-color.txt"), old_color);

    // Leaving saves the windows' state, which cannot be written either.
    app.terminate();
    EXPECT_TRUE(app.wait_exit(10s));
    EXPECT_NE(app.standard_error().find("Could not save the window state"), std::string::npos) << app.standard_error();
    EXPECT_EQ(read_file(dir / "window-state.json"), old_windows);
    for (const auto& name : listed(dir))
        EXPECT_TRUE(name == "title-bar-color.txt" || name == "window-state.json" || fs::is_directory(dir / name))
            << "left behind: " << name;
}

// Copies of the program save the title bar colour over and over, each killed
// at a random moment; after every kill the file holds one whole colour. Each
// of the copies running at once has a data folder of its own, so that they
// share no engine databases either.
TEST_F(Faults, KilledWhileSavingLeavesEachStateFileOldOrNew) {
    site.page("/", test_page(R"(<script>
      addEventListener('load', async () => {
        const invoke = __VYRE_NATIVE__.core.invoke;
        for (let i = 0; ; ++i) await invoke('set_title_bar_color', {red: i % 256, green: (i >> 8) % 256, blue: 7});
      });
    </script>)"));
    constexpr int kKills = 200, kAtOnce = 6;
    const std::string data_home = session.data_dir();
    const fs::path product = session.app_data_dir().filename();
    auto data_dir = [&](int slot) { return session.home() / ("data-" + std::to_string(slot)); };
    // The engine keeps databases in the cache folder too (its HSTS list),
    // which copies running at once would lock for each other.
    const std::string cache_home = getenv("XDG_CACHE_HOME");
    auto start = [&](int slot) {
        setenv("XDG_DATA_HOME", data_dir(slot).c_str(), 1);
        setenv("XDG_CACHE_HOME", (session.home() / ("cache-" + std::to_string(slot))).c_str(), 1);
        auto app = std::make_unique<Program>(test_program("multi_instance"));
        setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        setenv("XDG_CACHE_HOME", cache_home.c_str(), 1);
        return app;
    };
    const std::regex whole("[0-9]{1,3},[0-9]{1,3},7");
    std::mt19937 random(20261231);
    std::uniform_int_distribution<int> delay_ms(0, 1500);

    struct Running {
        std::unique_ptr<Program> app;
        std::chrono::steady_clock::time_point started;
        // Set once the copy is seen saving: a slow start (a loaded machine,
        // the sanitizer build) must not use up the time before the kill.
        std::optional<std::chrono::steady_clock::time_point> kill_at;
        std::optional<std::string> last;
    };
    std::vector<Running> slots(kAtOnce);
    int kills = 0, started = 0, changed = 0;
    while (kills < kKills) {
        for (int slot = 0; slot < kAtOnce; ++slot) {
            Running& r = slots[slot];
            if (!r.app) {
                if (started == kKills) continue;
                ++started;
                r.app = start(slot);
                r.started = std::chrono::steady_clock::now();
                r.kill_at.reset();
                continue;
            }
            const auto now_at = std::chrono::steady_clock::now();
            if (!r.kill_at) {
                if (read_file(data_dir(slot) / product / "title-bar-color.txt") == r.last) {
                    ASSERT_LT(now_at - r.started, 60s) << "a copy never saved\n" << r.app->standard_error();
                    continue;
                }
                r.kill_at = now_at + std::chrono::milliseconds(delay_ms(random));
            }
            if (now_at < *r.kill_at) continue;
            ASSERT_TRUE(r.app->running()) << "a copy ended by itself\n" << r.app->standard_error();
            kill(-r.app->pid(), SIGKILL);
            r.app->wait_exit(10s);
            r.app.reset();
            ++kills;
            auto now = read_file(data_dir(slot) / product / "title-bar-color.txt");
            if (now) {
                ASSERT_TRUE(std::regex_match(*now, whole)) << "after kill " << kills << ": '" << *now << "'";
                if (now != r.last) ++changed;
            }
            r.last = now;
        }
        std::this_thread::sleep_for(10ms);
    }
    // The kills fell while the copies were saving.
    EXPECT_GT(changed, kKills / 4);

    // The unfinished saves' files, aged as if the kills were long ago, go
    // with the next save; a young one may be another copy's.
    const fs::path dir = data_dir(0) / product;
    const fs::path color = dir / "title-bar-color.txt";
    std::vector<std::string> unfinished;
    const std::time_t long_ago = std::time(nullptr) - 2 * 3600;
    const utimbuf times{long_ago, long_ago};
    for (const auto& name : listed(dir))
        if (name.rfind(".title-bar-color.txt.", 0) == 0 && utime((dir / name).c_str(), &times) == 0)
            unfinished.push_back(name);
    std::cerr << kills << " kills, " << changed << " saw a new colour, " << unfinished.size()
              << " unfinished saves left in one of the folders\n";
    auto app = start(0);
    const auto before = read_file(color);
    ASSERT_TRUE(wait_until([&] { return read_file(color) != before; }, 20s)) << app->standard_error();
    for (const auto& name : unfinished) EXPECT_FALSE(fs::exists(dir / name)) << name << " was left";
}

// A damaged state file of every kind: the program starts as if it had none
// and leaves the file alone until it saves for real.
TEST_F(Faults, DamagedStateFilesStartWithDefaultsAndStayUntilARealSave) {
    site.page("/", test_page(R"(<script>addEventListener('load', () => report('loaded', {path: location.pathname}))</script>)"));
    site.page("/elsewhere", test_page(R"(<script>addEventListener('load', () => report('loaded', {path: location.pathname}))</script>)"));
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131 + 7) % 256);
    struct Case {
        const char* kind;
        std::string windows, url, color;
    };
    const std::string huge(64u << 20, '9');
    const Case cases[] = {
        {"zero-byte", "", "", ""},
        {"truncated", R"({"vyre": {"width": 400, "height": 300, "x": 10, "y)", "http://127.0", "200,3"},
        {"binary", binary, binary, binary},
        {"huge", "[" + huge, "http://127.0.0.1:47801/elsewhere?" + huge, huge},
    };
    const fs::path dir = session.app_data_dir();
    auto loaded = [&](Program& app) { return report("loaded", app, site.count("/report") + 1); };
    auto shown_width = [&](Program& app) {
        std::optional<XWindowInfo> w;
        wait_until([&] { return (w = x.only_app_window(app.pid())) && w->viewable; }, 20s);
        return w ? w->width : -1;
    };
    int default_width = 0;
    {
        Program app(test_program("title_bar"));
        loaded(app);
        default_width = shown_width(app);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "window-state.json", std::ios::binary) << c.windows;
        std::ofstream(dir / "last-url.txt", std::ios::binary) << c.url;
        std::ofstream(dir / "title-bar-color.txt", std::ios::binary) << c.color;

        Program app(test_program("title_bar"));
        json r = loaded(app);
        EXPECT_EQ(r["path"], "/") << "the damaged last address was followed";
        EXPECT_EQ(shown_width(app), default_width);
        EXPECT_TRUE(app.running());
        EXPECT_TRUE(holds(dir / "window-state.json", c.windows));
        EXPECT_TRUE(holds(dir / "last-url.txt", c.url));
        EXPECT_TRUE(holds(dir / "title-bar-color.txt", c.color));

        // Leaving is a real save: the window state and the address are
        // written whole; the colour, never set, stays.
        app.terminate();
        EXPECT_TRUE(app.wait_exit(10s));
        EXPECT_TRUE(json::parse(read_file(dir / "window-state.json").value_or(""), nullptr, false).contains("vyre"));
        EXPECT_TRUE(holds(dir / "last-url.txt", site.url("/")));
        EXPECT_TRUE(holds(dir / "title-bar-color.txt", c.color));
    }
}

TEST_F(Faults, WebProcessKilledUnderACommandLeavesNoCommandHanging) {
    // A download that takes its time answers its command after the page's
    // process has gone; the page comes back and its commands are answered.
    site.route("/slow.bin", [](const Request&) {
        Response r{200, "application/octet-stream", "slow body"};
        r.delay = 3s;
        return r;
    });
    site.page("/", test_page(R"(<script>
      addEventListener('load', async () => {
        const invoke = __VYRE_NATIVE__.core.invoke;
        if (sessionStorage.getItem('again')) {
          report('again', await outcome(invoke('set_zoom', {percent: 100})));
          return;
        }
        sessionStorage.setItem('again', '1');
        const params = {url: new URL('/slow.bin', location.href).href, filename: 'slow.bin'};
        invoke('download_file', {params});
        report('sent');
      });
    </script>)"));

    Program app(test_program("site"));
    report("sent", app);
    ASSERT_TRUE(site.wait_for("/slow.bin", 10s));
    std::vector<pid_t> killed;
    ASSERT_TRUE(wait_until([&] { return !(killed = web_processes(app.pid())).empty(); }, 5s));
    for (pid_t pid : killed) kill(pid, SIGKILL);
    json again = report("again", app);
    EXPECT_EQ(again["ok"], true) << again << app.standard_error();
    // The download's answer, sent into the process that died, costs nothing.
    EXPECT_TRUE(wait_until([&] { return read_file(downloads / "slow.bin") == "slow body"; }, 10s));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(app.running()) << app.standard_error();
}

// A page that raises a notification once the gate opens and then asks for
// a command; the server takes the notification's call and holds it.
void hold_a_notification(HttpServer& site, NotificationServer& server, std::optional<Program>& app,
                         std::optional<Gates>& gates) {
    site.page("/", test_page(R"(<script>
      addEventListener('load', async () => {
        report('ready');
        await gate('go');
        new Notification('Held', {body: 'never shown'});
        await pause(300);
        report('after', await outcome(__VYRE_NATIVE__.core.invoke('set_zoom', {percent: 100})));
      });
    </script>)"));
    gates.emplace(site, std::initializer_list<const char*>{"go"});
    app.emplace(test_program("site"));
    ASSERT_TRUE(site.wait_for_report("ready", 30s)) << app->standard_error();
    server.peer().hold_calls();
    gates->open("go");
    ASSERT_TRUE(wait_until([&] { return server.peer().held() > 0; }, 10s)) << app->standard_error();
}

TEST_F(Faults, NotificationServerLeavingMidCallIsLogged) {
    NotificationServer server;
    std::optional<Program> app;
    std::optional<Gates> gates;
    ASSERT_NO_FATAL_FAILURE(hold_a_notification(site, server, app, gates));
    server.peer().leave();
    EXPECT_TRUE(logged(*app, "Could not show the notification")) << app->standard_error();
    json after = report("after", *app);
    EXPECT_EQ(after["ok"], true) << after;
    EXPECT_TRUE(app->running());
}

// The server's calls wait off the main thread: one that never answers holds
// up no window.
TEST_F(Faults, ANotificationServerThatHangsHoldsUpNoWindow) {
    NotificationServer server;
    std::optional<Program> app;
    std::optional<Gates> gates;
    ASSERT_NO_FATAL_FAILURE(hold_a_notification(site, server, app, gates));
    auto after = site.wait_for_report("after", 10s);
    ASSERT_TRUE(after) << "the command waited for the notification server\n" << app->standard_error();
    EXPECT_EQ((*after)["ok"], true) << *after;
    EXPECT_EQ(server.peer().held(), 1u) << "still held when the command was answered";
    server.peer().leave();
    EXPECT_TRUE(logged(*app, "Could not show the notification")) << app->standard_error();
    EXPECT_TRUE(app->running());
}

TEST_F(Faults, FileManagerLeavingMidCallIsLogged) {
    FileManager files;
    site.route("/small.txt", [](const Request&) { return Response{200, "text/plain", "small"}; });
    site.page("/", std::string("<!doctype html><html><head>") + kPageScript + kToastLog + R"(</head><body><script>
      addEventListener('load', async () => {
        const invoke = __VYRE_NATIVE__.core.invoke;
        const params = {url: new URL('/small.txt', location.href).href, filename: 'small.txt'};
        report('saved', await outcome(invoke('download_file', {params})));
        report('revealed', await outcome(invoke('reveal_download')));
      });
    </script></body></html>)");
    files.peer().hold_calls();
    Program app(test_program("site"));
    report("saved", app);
    ASSERT_TRUE(wait_until([&] { return files.peer().held() > 0; }, 10s)) << app.standard_error();
    files.peer().leave();
    report("revealed", app);
    EXPECT_TRUE(logged(app, "The file manager did not show")) << app.standard_error();
    EXPECT_TRUE(app.running());
}

}  // namespace
}  // namespace vyre::test
