// The autostart entry: where it goes, what its Exec line runs, and that
// only the program's own entry is ever removed.
#include "lib/login_item.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "base/desktop_entry.h"
#include "fixtures.h"

namespace vyre {
namespace {

namespace fs = std::filesystem;
using fixtures::text_of;

// What a launcher runs: the key file's own unescaping, "%%" as "%", then
// the shell-like split of the Exec line (GLib, as desktops do it).
std::optional<std::vector<std::string>> argv_of_entry(const std::string& entry) {
    // Gives nullopt if the text is no key file or the line does not split. A missing Exec, or one
    // with a bad escape, becomes an empty line, which g_shell_parse_argv refuses, so that ends as
    // nullopt too.
    GKeyFile* file = g_key_file_new();
    std::optional<std::vector<std::string>> argv;
    if (g_key_file_load_from_data(file, entry.data(), entry.size(), G_KEY_FILE_NONE, nullptr)) {
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        std::string line = exec ? exec : "";
        g_free(exec);
        // Drops one "%" of each pair and searches on after the one kept, so "%%%%" becomes "%%"
        // and not "%". In the table below, "100%%/%%u" comes back as "100%/%u".
        for (size_t at = line.find("%%"); at != std::string::npos; at = line.find("%%", at + 1)) line.erase(at, 1);
        gchar** parts = nullptr;
        if (g_shell_parse_argv(line.c_str(), nullptr, &parts, nullptr)) {
            argv.emplace();
            for (gchar** p = parts; *p; ++p) argv->push_back(*p);
            g_strfreev(parts);
        }
    }
    g_key_file_free(file);
    return argv;
}

// Two layers of escaping meet here. Inside the quotes a backslash goes before a double quote, "$",
// a backtick or a backslash; the key file then doubles every backslash. A quote in the path is
// thus written as two backslashes and the quote, and one backslash as four. A line break needs
// just the key file's own \n.
TEST(LoginItemEntry, ExecRunsExactlyThePathWhateverItHolds) {
    struct Case {
        std::string path;
        // Raw strings show the backslashes as they stand in the file; the last row is an ordinary
        // string because its \x bytes must be interpreted.
        std::string exec;  // as written in the file
    } cases[] = {
        {"/usr/bin/vyre-norvik", R"("/usr/bin/vyre-norvik")"},
        {"/opt/My Apps/vyre", R"("/opt/My Apps/vyre")"},
        {"/opt/a\"b/vyre", R"("/opt/a\\"b/vyre")"},
        {"/opt/it's/vyre", R"("/opt/it's/vyre")"},
        {"/opt/back\\slash/vyre", R"("/opt/back\\\\slash/vyre")"},
        {"/opt/100%/%u vyre", R"("/opt/100%%/%%u vyre")"},
        {"/opt/$HOME/vyre", R"("/opt/\\$HOME/vyre")"},
        {"/opt/`id`/vyre", R"("/opt/\\`id\\`/vyre")"},
        {"/opt/a;b|c&d>e<f~g*h?i#j(k)/vyre", R"("/opt/a;b|c&d>e<f~g*h?i#j(k)/vyre")"},
        {"/opt/line\nbreak\tand tab/vyre", R"("/opt/line\nbreak\tand tab/vyre")"},
        {"/opt/\xC3\xA9t\xC3\xA9/vyre", "\"/opt/\xC3\xA9t\xC3\xA9/vyre\""},
    };
    // The text is checked first, with line breaks on both sides so the whole Exec line must match,
    // and then what a launcher makes of it: a single argument equal to the path. ASSERT is needed
    // for the entry because the next lines dereference it.
    for (const Case& c : cases) {
        auto entry = login_item_entry("Norvik", c.path);
        ASSERT_TRUE(entry) << c.path << ": " << entry.error();
        EXPECT_NE(entry->find("\nExec=" + c.exec + "\n"), std::string::npos) << *entry;
        EXPECT_EQ(argv_of_entry(*entry), std::vector<std::string>{c.path}) << *entry;
    }
}

// Control characters other than the line break and tab accepted above, the DEL byte, bytes that
// are not UTF-8 and an empty path. The product name is held to the same rule for control
// characters.
TEST(LoginItemEntry, TextThatNoEntryCanHoldIsRefused) {
    for (const char* path : {"/opt/\x01/vyre", "/opt/\x7F/vyre", "/opt/\xFF\xFE/vyre", ""})
        EXPECT_FALSE(login_item_entry("Norvik", path)) << path;
    EXPECT_FALSE(login_item_entry("Nor\x1Bvik", "/usr/bin/vyre"));
}

TEST(LoginItemEntry, IsAValidApplicationEntryNamedAfterTheProduct) {
    // Both special characters must be escaped in the Name line: a bare line break would end it and
    // leave "Two" as a line that is no key and value, so the file would not load.
    auto entry = login_item_entry("Nor\\vik\nTwo", "/usr/bin/vyre");
    ASSERT_TRUE(entry) << entry.error();
    GKeyFile* file = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_data(file, entry->data(), entry->size(), G_KEY_FILE_NONE, nullptr)) << *entry;
    gchar* name = g_key_file_get_string(file, "Desktop Entry", "Name", nullptr);
    gchar* type = g_key_file_get_string(file, "Desktop Entry", "Type", nullptr);
    EXPECT_STREQ(name, "Nor\\vik\nTwo");
    EXPECT_STREQ(type, "Application");
    g_free(name);
    g_free(type);
    g_key_file_free(file);
}

// The two values come in as arguments, null for unset, so the environment is left alone. An
// absolute XDG_CONFIG_HOME wins and needs no home; unset, empty or relative, it gives way to
// ".config" under the home, and without a home either there is no folder.
TEST(LoginItemPlace, FollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdg_config_home;
        const char* home;
        std::optional<fs::path> dir;
    } cases[] = {
        {"/cfg", "/home/u", fs::path("/cfg/autostart")},
        {nullptr, "/home/u", fs::path("/home/u/.config/autostart")},
        {"", "/home/u", fs::path("/home/u/.config/autostart")},
        {"relative/cfg", "/home/u", fs::path("/home/u/.config/autostart")},
        {"/cfg", nullptr, fs::path("/cfg/autostart")},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(autostart_dir(c.xdg_config_home, c.home), c.dir)
            << (c.xdg_config_home ? c.xdg_config_home : "unset") << " " << (c.home ? c.home : "unset");
}

class LoginItem : public fixtures::TempDirTest {
protected:
    // Not created by the fixture, so the first write has to make both levels, and tests that place
    // files there create it themselves.
    fs::path dir() const { return dir_ / "config" / "autostart"; }
    fs::path file() const { return dir() / "com.vyre.test.desktop"; }
    // The folder is passed in, which keeps these tests out of the user's real autostart folder.
    // The default path has a space and "&", so quoting is at work in most of the writes.
    Result<LoginItemChange> sync(bool enabled, const std::string& exe = "/opt/Vyre & Co/vyre") {
        return sync_login_item({enabled, "com.vyre.test", "Norvik", exe, dir()});
    }
};

TEST_F(LoginItem, WrittenOnceKeptWhileUnchangedRemovedWhenOff) {
    auto first = sync(true);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(*first, LoginItemChange::Written);  // the missing folders made on the way
    EXPECT_EQ(text_of(file()), *login_item_entry("Norvik", "/opt/Vyre & Co/vyre"));
    EXPECT_EQ(fixtures::mode_of(file()), 0644u);

    // Not rewritten: its time stays where the test put it.
    struct utimbuf old {1000000000, 1000000000};
    // A time long past makes a rewrite show even if it came within the same second as the first
    // write.
    ASSERT_EQ(::utime(file().c_str(), &old), 0);
    EXPECT_EQ(*sync(true), LoginItemChange::Unchanged);
    struct stat st {};
    ::stat(file().c_str(), &st);
    EXPECT_EQ(st.st_mtime, 1000000000);

    // The entry is compared by content, not just looked for, so a new program path brings a
    // rewrite at once.
    EXPECT_EQ(*sync(true, "/usr/bin/vyre"), LoginItemChange::Written);  // the program moved
    EXPECT_NE(text_of(file()).find("Exec=\"/usr/bin/vyre\"\n"), std::string::npos);

    EXPECT_EQ(*sync(false), LoginItemChange::Removed);
    EXPECT_FALSE(fs::exists(file()));
    // Turning off what is already off is a result of its own, not an error.
    EXPECT_EQ(*sync(false), LoginItemChange::NoneThere);
    // The iterator leaves out "." and "..", so zero means an empty folder: the writes left no
    // temporary files either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), {}), 0) << "something was left in the folder";
}

TEST_F(LoginItem, AnEntryTheProgramDidNotWriteIsNeverRemoved) {
    // Such as the user's own, copied from the launcher's entry.
    fs::create_directories(dir());
    // It has the same file name and the same Name as the program's entry, so neither of these can
    // be what marks an entry as the program's own.
    const std::string users = "[Desktop Entry]\nType=Application\nName=Norvik\nExec=vyre-norvik --quiet\n";
    std::ofstream(file()) << users;
    EXPECT_EQ(*sync(false), LoginItemChange::NotOurs);
    EXPECT_EQ(text_of(file()), users);
    // Being turned on does replace the user's text, and from then on the file counts as the
    // program's, which is why the next call may remove it.
    EXPECT_EQ(*sync(true), LoginItemChange::Written);  // turned on: the program's own takes its place
    EXPECT_EQ(*sync(false), LoginItemChange::Removed);
}

TEST_F(LoginItem, AStaleTemporaryFileDoesNotBreakTheWrite) {
    fs::create_directories(dir());
    // Leftovers under names a write might pick for its temporary file. They are read-only, so for
    // anyone but root, opening one of them again for writing would fail.
    for (const char* stale : {".com.vyre.test.desktop.AAAAAA", "com.vyre.test.desktop.tmp", ".com.vyre.test.desktop"}) {
        std::ofstream(dir() / stale) << "half an entry";
        ::chmod((dir() / stale).c_str(), 0400);
    }
    auto written = sync(true);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(text_of(file()), *login_item_entry("Norvik", "/opt/Vyre & Co/vyre"));
}

// An id becomes a file name, so one that climbs out of the folder or is empty is refused, as is a
// path no entry can hold. None of these may leave an entry behind.
TEST_F(LoginItem, FailuresAreReportedAndLeaveNothingHalfDone) {
    EXPECT_FALSE(sync_login_item({true, "../escape", "Norvik", "/usr/bin/vyre", dir()}));
    EXPECT_FALSE(sync_login_item({true, "", "Norvik", "/usr/bin/vyre", dir()}));
    EXPECT_FALSE(sync(true, "/opt/\x01/vyre"));
    EXPECT_FALSE(fs::exists(dir() / ".." / "escape.desktop"));
    EXPECT_FALSE(fs::exists(file()));

    // With mode 0500 the folder can be listed but takes no new file, so the write itself fails,
    // after all the arguments have passed.
    fs::create_directories(dir());
    ::chmod(dir().c_str(), 0500);
    if (::access(dir().c_str(), W_OK) != 0) {  // root writes anyway
        EXPECT_FALSE(sync(true));
        EXPECT_FALSE(fs::exists(file()));
    }
    ::chmod(dir().c_str(), 0700);
}

// Here neither the folder nor the program is passed in. HOME points at the temporary folder and
// XDG_CONFIG_HOME is unset, so the entry must land in ".config/autostart" below it.
TEST_F(LoginItem, StartUpFindsTheFolderAndTheProgramItself) {
    const char* saved_home = std::getenv("HOME");
    const char* saved_config = std::getenv("XDG_CONFIG_HOME");
    // Copied before the first setenv, which may invalidate the pointers from getenv; afterwards
    // these serve only to tell whether a variable was set.
    std::string home = saved_home ? saved_home : "", config = saved_config ? saved_config : "";
    ::setenv("HOME", dir_.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    update_login_item(true, "com.vyre.test", "Norvik");
    fs::path entry = dir_ / ".config" / "autostart" / "com.vyre.test.desktop";
    // Read now, because the next call removes the file; the checks wait until the environment is
    // back as it was.
    auto argv = argv_of_entry(text_of(entry));
    update_login_item(false, "com.vyre.test", "Norvik");
    bool removed = !fs::exists(entry);
    ::unsetenv("HOME");
    update_login_item(true, "com.vyre.test", "Norvik");  // no home: nothing, silently
    // A variable that was unset at the start needs nothing here, as it is unset at this point.
    if (saved_home) ::setenv("HOME", home.c_str(), 1);
    if (saved_config) ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    // The link names the running executable, here the test program itself, so the entry must start
    // exactly that and pass no arguments.
    EXPECT_EQ(argv, std::vector<std::string>{fs::read_symlink("/proc/self/exe").string()});
    EXPECT_TRUE(removed);
}

}  // namespace
}  // namespace vyre
