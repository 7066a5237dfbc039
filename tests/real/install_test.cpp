// The program installed as a Linux desktop program: its layout in a prefix
// of the test's own, a launcher entry that validates and names the windows'
// class, and the installed program running from there alone.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/desktop_peers.h"
#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The desktop file, the icon files, the entry's Icon and StartupWMClass and the window's class are
// all checked against this one string. The package test spells it out again inside its list of
// paths, so a change here has to be made there too.
constexpr const char* kIdentifier = "com.vyre.c5d2e19";  // config/shell.json

// A status of -1 means there was no exit code at all: the pipe could not be opened, or the command
// was ended by a signal. Comparing with 0 therefore fails in those cases as well.
struct Outcome {
    int status = -1;
    std::string output;  // standard output and error
};

// The command goes through the shell, so callers quote paths with shell_word. The redirection is
// appended at the end and covers only the last command of a list or pipeline.
Outcome run(const std::string& command) {
    Outcome r;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.output.append(buffer.data(), n);
    // pclose waits for the command to end, so the loop above first reads to the end of the output;
    // a command with more output than a pipe holds would otherwise block.
    int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Single quotes keep spaces and dollar signs literal. The path itself must hold no single quote,
// which would end the word early.
std::string shell_word(const fs::path& p) { return "'" + p.string() + "'"; }

// A file that is missing or can't be read gives an empty string, so callers test the text and need
// no separate check that the file exists.
std::string text_of(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value of `key` in the entry's text, as written.
std::string entry_value(const std::string& entry, const std::string& key) {
    // The newline in front ties the key to the start of a line: "Exec" does not match inside
    // "TryExec=". The text's very first line can't match, which in a desktop entry is the group
    // header.
    auto at = entry.find("\n" + key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 2;
    // On a last line without a newline, find gives npos; the count is then huge and substr cuts it
    // at the end of the text.
    return entry.substr(at, entry.find('\n', at) - at);
}

// The installation is made once and shared by the suite through the static prefix, so a test must
// leave the installed files as it found them.
class Installed : public ::testing::Test {
protected:
    // The prefix's path holds a space, as a user's folder may.
    static inline fs::path prefix;

    static void SetUpTestSuite() {
        // mkdtemp replaces the six X in place, so the template has to be a writable string and dir
        // holds the real name afterwards.
        std::string dir = (fs::temp_directory_path() / "vyre-install-XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        // Set before anything is installed, so the teardown finds the folder even when an install
        // step below fails.
        prefix = fs::path(dir) / "my prefix";
        std::string install = shell_word(VYRE_TEST_CMAKE) + " --install " + shell_word(VYRE_TEST_BUILD_DIR) + " --prefix " +
                              shell_word(prefix);
        Outcome program = run(install);
        ASSERT_EQ(program.status, 0) << program.output;
        // And beside it a program built for the test's own site.
        Outcome site = run(install + " --component vyre-test-install");
        ASSERT_EQ(site.status, 0) << site.output;
    }
    static void TearDownTestSuite() {
        // The prefix is still empty if no folder could be made. Otherwise its parent is the folder
        // mkdtemp made, and removing that takes "my prefix" with it.
        if (!prefix.empty()) fs::remove_all(prefix.parent_path());
    }

    fs::path entry_file() const { return prefix / "share" / "applications" / (std::string(kIdentifier) + ".desktop"); }
};

TEST_F(Installed, LaysOutTheProgramItsEntryAndItsIcons) {
    EXPECT_EQ(::access((prefix / "bin" / "vyre-norvik").c_str(), X_OK), 0);
    EXPECT_TRUE(fs::is_regular_file(prefix / "lib" / "vyre" / "web-extensions" / "libvyre-page-channel.so"));
    for (const char* size : {"16x16", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256", "512x512"}) {
        fs::path icon = prefix / "share" / "icons" / "hicolor" / size / "apps" / (std::string(kIdentifier) + ".png");
        std::string head = text_of(icon).substr(0, 8);
        // These are the eight bytes every PNG file starts with. A missing icon yields an empty
        // head and fails here with its path.
        EXPECT_EQ(head, "\x89PNG\r\n\x1a\n") << icon;
    }

    std::string entry = text_of(entry_file());
    ASSERT_FALSE(entry.empty()) << entry_file();
    EXPECT_EQ(entry_value(entry, "Type"), "Application");
    EXPECT_EQ(entry_value(entry, "Name"), "Norvik");
    // The quotes belong to the value: without them the space in "my prefix" would split the path
    // into a program and an argument.
    EXPECT_EQ(entry_value(entry, "Exec"), "\"" + (prefix / "bin" / "vyre-norvik").string() + "\"");
    EXPECT_EQ(entry_value(entry, "Icon"), kIdentifier);
    EXPECT_EQ(entry_value(entry, "StartupWMClass"), kIdentifier);
    EXPECT_NE(entry_value(entry, "Categories"), "");

    Outcome valid = run("desktop-file-validate " + shell_word(entry_file()));
    EXPECT_EQ(valid.status, 0) << valid.output;
    // The validator can exit with 0 and still print hints or warnings, so silence is checked
    // separately.
    EXPECT_EQ(valid.output, "") << "warnings or hints";
}

TEST_F(Installed, TheProgramRunsFromThePrefixInAWindowOfTheEntrysClass) {
    // Locals are destroyed in reverse order, so the program goes before the X connection and the
    // session it runs in.
    Session session;
    X11 x;
    Program app(prefix / "bin" / "vyre-norvik");
    std::optional<XWindowInfo> window;
    // The condition stores each lookup in window, so after success it holds the viewable window
    // whose class is read next.
    ASSERT_TRUE(wait_until([&] { return (window = x.only_app_window(app.pid())) && window->viewable; }, 20s))
        << "no window showed\n" << app.standard_error();
    // WM_CLASS holds two strings, an instance and a class. Both must equal the entry's value for a
    // launcher to match the window whichever it compares.
    auto [instance, klass] = x.wm_class(window->id);
    std::string wanted = entry_value(text_of(entry_file()), "StartupWMClass");
    EXPECT_EQ(instance, wanted);
    EXPECT_EQ(klass, wanted);
}

TEST_F(Installed, ATestProgramInstalledBesideItShowsItsSite) {
    // Nothing the program loads may come from the build tree: the page's
    // reports need the web-process part, found beside the installed program.
    Session session;
    HttpServer site{47801};
    accept_reports(site);
    site.page("/", test_page("<script>addEventListener('load', async () => {"
                             "  await shown(); report('installed', {native: typeof window.__VYRE_NATIVE__,"
                             "                                      config: typeof window.vyreConfig});"
                             "});</script>",
                             "Installed"));
    X11 x;
    Program app(prefix / "bin" / "vyre-test-site");
    auto report = site.wait_for_report("installed", 30s);
    ASSERT_TRUE(report) << app.standard_error();
    EXPECT_EQ((*report)["native"], "object");
    EXPECT_EQ((*report)["config"], "object");
    auto window = x.only_app_window(app.pid());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->viewable);
}

// Installed, a tray that names no icon that is there shows the program's own,
// found through the icon theme as the launcher finds it.
TEST_F(Installed, TheTrayShowsTheInstalledIcon) {
    Session session;
    const char* before = getenv("XDG_DATA_DIRS");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards that pointer is
    // only tested for null.
    std::string kept = before ? before : "";
    // The prefix comes first so that its icons are found. When the variable is unset, the
    // standard's default folders are written out, since setting the prefix alone would hide the
    // system's themes.
    std::string data_dirs = (prefix / "share").string() + ":" + (before ? kept : "/usr/local/share:/usr/share");
    setenv("XDG_DATA_DIRS", data_dirs.c_str(), 1);
    TrayWatcher watcher;
    Program app(prefix / "bin" / "vyre-test-tray_resource_elsewhere");
    auto item = watcher.wait_for_item(20s);
    // Restored before the first ASSERT, which returns from the test on failure and would leave the
    // changed variable to later tests.
    before ? setenv("XDG_DATA_DIRS", kept.c_str(), 1) : unsetenv("XDG_DATA_DIRS");
    ASSERT_TRUE(item) << app.standard_error();
    EXPECT_EQ(watcher.icon_width(*item), 48) << app.standard_error();
    EXPECT_EQ(app.standard_error().find("No tray icon available"), std::string::npos) << app.standard_error();
}

TEST(Package, BuildsWithTheDebianPackagesItNeedsAsDependencies) {
    std::string dir = (fs::temp_directory_path() / "vyre-package-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    Outcome made = run(shell_word(VYRE_TEST_CPACK) + " -G DEB --config " +
                   shell_word(fs::path(VYRE_TEST_BUILD_DIR) / "CPackConfig.cmake") + " -B " + shell_word(dir));
    ASSERT_EQ(made.status, 0) << made.output;
    fs::path deb;
    // The iterator does not descend, so only a package directly in the output folder counts, not
    // files in cpack's working folders.
    for (const auto& f : fs::directory_iterator(dir))
        if (f.path().extension() == ".deb") deb = f.path();
    ASSERT_FALSE(deb.empty()) << made.output;

    Outcome info = run("dpkg-deb --info " + shell_word(deb));
    ASSERT_EQ(info.status, 0) << info.output;
    auto at = info.output.find("\n Depends: ");
    ASSERT_NE(at, std::string::npos) << info.output;
    // The marker is 11 characters long, and the search for the line's end starts at + 1 to pass
    // the newline the marker begins with. With at = 100 and the next newline at 140, the value
    // starts at 111 and is 140 - 100 - 11 = 29 long.
    std::string depends = info.output.substr(at + 11, info.output.find('\n', at + 1) - at - 11);
    // Names are matched as substrings, so version limits and suffixed names such as libcurl4t64
    // pass too.
    for (const char* package : {"libgtk-3-0", "libwebkit2gtk-4.1-0", "libsecret-1-0", "libkeybinder-3.0-0",
                                "libdbusmenu-glib4", "libnotify4", "libcurl4", "libpsl5", "libssl3", "libc6"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " missing from: " << depends;

    Outcome files = run("dpkg-deb --contents " + shell_word(deb));
    for (std::string file : {"./usr/bin/vyre-norvik", "./usr/lib/vyre/web-extensions/libvyre-page-channel.so",
                             "./usr/share/applications/com.vyre.c5d2e19.desktop",
                             "./usr/share/icons/hicolor/48x48/apps/com.vyre.c5d2e19.png"})
        EXPECT_NE(files.output.find(file), std::string::npos) << file;
    EXPECT_EQ(files.output.find("vyre-test-"), std::string::npos) << "a test program in the package";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vyre::test
