// The program's small files: written whole, owner-only, and never through a
// link someone planted.
#include "shell/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fixtures.h"

namespace vyre::shell {
namespace {

namespace fs = std::filesystem;
using fixtures::mode_of;
using fixtures::text_of;

class Files : public fixtures::TempDirTest {
protected:
    fs::path target;

    void SetUp() override {
        TempDirTest::SetUp();
        target = dir_ / "precious";
        std::ofstream(target) << "keep me";
        ::chmod(target.c_str(), 0644);
    }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.insert(e.path().filename().string());
        return out;
    }
};

TEST_F(Files, PlantedLinksAreReplacedNeverFollowed) {
    const fs::path state = dir_ / "window-state.json";
    // The temporary names a writer might pick, and the file itself.
    for (const char* link : {"window-state.json.tmp", ".window-state.json.tmp", "window-state.json"})
        fs::create_symlink(target, dir_ / link);

    ASSERT_TRUE(write_file_atomic(state, "{\"a\":1}"));
    EXPECT_EQ(text_of(target), "keep me");
    EXPECT_EQ(mode_of(target), 0644u) << "the link's target was re-permissioned";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(state)));
    EXPECT_EQ(text_of(state), "{\"a\":1}");
    EXPECT_EQ(mode_of(state), 0600u);
    // Nothing of the write is left beside the file.
    EXPECT_EQ(names(), (std::set<std::string>{"precious", "window-state.json", "window-state.json.tmp",
                                              ".window-state.json.tmp"}));
}

TEST_F(Files, AFailedWriteSaysWhereAndLeavesNothing) {
    // A folder where the file should be: the rename cannot replace it.
    const fs::path state = dir_ / "last-url.txt";
    fs::create_directory(state);
    std::ofstream(state / "inside") << "x";
    auto failed = write_file_atomic(state, "https://other.example/");
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find(state.string()), std::string::npos) << failed.error();
    EXPECT_EQ(names(), (std::set<std::string>{"precious", "last-url.txt"}));
    EXPECT_EQ(text_of(state / "inside"), "x");

    auto nowhere = write_file_atomic(dir_ / "missing" / "state.json", "{}");
    ASSERT_FALSE(nowhere);
    EXPECT_NE(nowhere.error().find("missing"), std::string::npos) << nowhere.error();
}

TEST_F(Files, TheDataFolderIsTightenedAndItsParentsLeftAlone) {
    ::chmod(dir_.c_str(), 0755);
    const fs::path data = dir_ / "Norvik";
    fs::create_directory(data);
    ::chmod(data.c_str(), 0775);
    ASSERT_TRUE(ensure_private_dir(data));
    EXPECT_EQ(mode_of(data), 0700u);
    EXPECT_EQ(mode_of(dir_), 0755u);

    const fs::path fresh = dir_ / "a" / "b";
    ASSERT_TRUE(ensure_private_dir(fresh));
    EXPECT_EQ(mode_of(fresh), 0700u);
}

// A file past the limit is refused unread; one at it is read whole.
TEST_F(Files, AFileLargerThanTheLimitIsRefusedUnread) {
    std::ofstream(target, std::ios::trunc) << std::string(1000, 'x');
    auto at_limit = read_text_file(target, 1000);
    ASSERT_TRUE(at_limit);
    EXPECT_EQ(at_limit->value_or("").size(), 1000u);
    auto over = read_text_file(target, 999);
    ASSERT_FALSE(over);
    EXPECT_NE(over.error().find("1000 bytes, more than 999"), std::string::npos) << over.error();
    EXPECT_EQ(read_text_file(dir_ / "absent", 10).value(), std::nullopt);
}

// Temporary files of writes that were killed go with the next write of the
// same file once they are old; a young one may be a write in progress.
TEST_F(Files, AWriteRemovesOldUnfinishedWritesOfItsFileOnly) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const char* name : {".precious.abc123", ".precious.young1", ".other.abc123", ".precious.toolong1", "precious.abc123"}) {
        std::ofstream(dir_ / name) << "half";
        if (std::string(name) != ".precious.young1") fs::last_write_time(dir_ / name, old);
    }
    ASSERT_TRUE(write_file_atomic(target, "new"));
    EXPECT_EQ(names(), (std::set<std::string>{"precious", ".precious.young1", ".other.abc123", ".precious.toolong1",
                                              "precious.abc123"}));
}

}  // namespace
}  // namespace vyre::shell
