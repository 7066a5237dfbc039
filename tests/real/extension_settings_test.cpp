// An extension's settings page: its shipped settings applied once, the
// program's own files of them, and the app pages reloaded after an apply.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/program.h"
#include "support/site_test.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string text_of(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

class ExtensionSettings : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        site.page("/", test_page("<p>home</p>"));
        fs::path extensions = session.data_dir() / "Norvik" / "extensions";
        fs::create_directories(extensions);
        fs::copy(fs::path(VYRE_TEST_SOURCE_DIR) / "extensions" / "settings-bridge", extensions / "settings-bridge",
                 fs::copy_options::recursive);
    }
    fs::path settings() const { return session.data_dir() / "Norvik" / "extension-settings"; }
};

TEST_F(ExtensionSettings, AShippedSnapshotIsAppliedOnceItsFilesWrittenAndThePagesReloaded) {
    {
        Program app(test_program("site"));
        ASSERT_TRUE(site.wait_for("/", 20s)) << app.standard_error();
        // Applied: the page told to restart, the identifier noted among the
        // seen and the applied, the app page reloaded.
        EXPECT_TRUE(site.wait_for_report("restarted", 20s)) << "the settings page was not told to restart";
        ASSERT_TRUE(site.wait_for("/", 20s, 2)) << "the app page was not reloaded\n" << app.standard_error();
        EXPECT_EQ(text_of(settings() / "settings-bridge.ids").substr(0, 10), "shipped-1\n");
        EXPECT_EQ(text_of(settings() / "settings-bridge.applied"), "shipped-1\n");
        // Then watched: the current settings kept as the page gives them.
        ASSERT_TRUE(wait_until([&] { return fs::exists(settings() / "settings-bridge.json"); }, 20s))
            << app.standard_error();
        EXPECT_EQ(text_of(settings() / "settings-bridge.json"), R"({"id":"current-1","theme":"dark"})");
        // The identifier is noted just after the settings are kept.
        EXPECT_TRUE(wait_until([&] { return text_of(settings() / "settings-bridge.ids") == "shipped-1\ncurrent-1\n"; },
                               10s))
            << text_of(settings() / "settings-bridge.ids");
        EXPECT_EQ(mode_of(settings()), 0700u);
        for (const char* file : {"settings-bridge.ids", "settings-bridge.applied", "settings-bridge.json"})
            EXPECT_EQ(mode_of(settings() / file), 0600u) << file;
        app.terminate();
        app.wait_exit(10s);
    }
    // The next start finds it applied: watched at once, no reload.
    fs::remove(settings() / "settings-bridge.json");
    size_t loads = site.count("/");
    Program again(test_program("site"));
    ASSERT_TRUE(site.wait_for("/", 20s, loads + 1)) << again.standard_error();
    ASSERT_TRUE(wait_until([&] { return fs::exists(settings() / "settings-bridge.json"); }, 20s))
        << again.standard_error();
    EXPECT_EQ(site.count("/"), loads + 1) << "the shipped settings were applied again";
    EXPECT_EQ(text_of(settings() / "settings-bridge.applied"), "shipped-1\n");
    EXPECT_FALSE(site.wait_for_report("restarted", 1s, 2));
}

}  // namespace
}  // namespace vyre::test
