// The program's small files: written whole, owner-only, and never through a
// link someone planted.
#include "shell/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace vyre::shell {
namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
protected:
    fs::path dir;
    fs::path target;

    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "vyre-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir = name;
        target = dir / "precious";
        std::ofstream(target) << "keep me";
        ::chmod(target.c_str(), 0644);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string text_of(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static unsigned mode_of(const fs::path& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }
};

TEST_F(Files, PlantedLinksAreReplacedNeverFollowed) {
    const fs::path state = dir / "window-state.json";
    // The temporary names a writer might pick, and the file itself.
    for (const char* link : {"window-state.json.tmp", ".window-state.json.tmp", "window-state.json"})
        fs::create_symlink(target, dir / link);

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
    const fs::path state = dir / "last-url.txt";
    fs::create_directory(state);
    std::ofstream(state / "inside") << "x";
    auto failed = write_file_atomic(state, "https://other.example/");
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find(state.string()), std::string::npos) << failed.error();
    EXPECT_EQ(names(), (std::set<std::string>{"precious", "last-url.txt"}));
    EXPECT_EQ(text_of(state / "inside"), "x");

    auto nowhere = write_file_atomic(dir / "missing" / "state.json", "{}");
    ASSERT_FALSE(nowhere);
    EXPECT_NE(nowhere.error().find("missing"), std::string::npos) << nowhere.error();
}

TEST_F(Files, TheDataFolderIsTightenedAndItsParentsLeftAlone) {
    ::chmod(dir.c_str(), 0755);
    const fs::path data = dir / "Norvik";
    fs::create_directory(data);
    ::chmod(data.c_str(), 0775);
    ASSERT_TRUE(ensure_private_dir(data));
    EXPECT_EQ(mode_of(data), 0700u);
    EXPECT_EQ(mode_of(dir), 0755u);

    const fs::path fresh = dir / "a" / "b";
    ASSERT_TRUE(ensure_private_dir(fresh));
    EXPECT_EQ(mode_of(fresh), 0700u);
}

}  // namespace
}  // namespace vyre::shell
