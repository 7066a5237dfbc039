// The passkey file: strict reading, one passkey per site and user, written
// whole and owner-only, and no save lost to another copy of the program.
#include "app/passkey/passkey_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures.h"

namespace vyre::passkey {
namespace {

namespace fs = std::filesystem;
using fixtures::mode_of;
using fixtures::text_of;

// Fills the same names, key and time into every record, so records differ only in id, site and
// user handle.
Passkey passkey(std::string id, std::string rp_id, std::string user) {
    return Passkey{std::move(id), std::move(rp_id), std::move(user), "ann", "Ann", "a2V5", 1700000000};
}

// Puts the store path in the base fixture's folder without creating the file, so a test starts
// with no store.
class PasskeyStore : public fixtures::TempDirTest {
protected:
    fs::path path;

    void SetUp() override {
        TempDirTest::SetUp();
        path = dir_ / kStoreFile;
    }

    void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
};

TEST(PasskeyStoreText, StrictReading) {
    // Ends right after the created key, so each case adds its own number and closes the brackets:
    // adding -1}]} gives a record with a negative time.
    const std::string one = R"({"id":"i","rp_id":"example.com","user_handle":"u","user_name":"","display_name":"",)"
                            R"("key":"a2V5","created":)";
    struct Case {
        const char* name;
        std::string text;
        int passkeys;  // -1: unreadable
    };
    // Extra keys pass, but a record that lacks a key or holds a wrong type makes the whole store
    // unreadable. A missing list counts as an empty store, while a list of another type does not.
    const Case cases[] = {
        {"an empty object", "{}", 0},
        {"an empty list", R"({"passkeys": []})", 0},
        {"one passkey", R"({"passkeys": [)" + one + "0}]}", 1},
        {"unknown keys are ignored", R"({"v": 2, "passkeys": [)" + one + R"(5, "extra": true}]})", 1},
        {"nothing but an id", R"({"passkeys": [{"id": "i"}]})", -1},
        {"a negative time", R"({"passkeys": [)" + one + "-1}]}", -1},
        {"a fractional time", R"({"passkeys": [)" + one + "1.5}]}", -1},
        {"a number for a text", R"({"passkeys": [{"id": 7, "rp_id":"e","user_handle":"u","user_name":"",)"
                                R"("display_name":"","key":"k","created":0}]})", -1},
        {"no list", R"({"passkeys": {}})", -1},
        {"not JSON", "{", -1},
        {"not an object", "[]", 0},  // the reader takes a record as an array too
    };
    for (const auto& c : cases) {
        auto store = parse_store(c.text);
        if (c.passkeys < 0) {
            EXPECT_FALSE(store) << c.name;
        } else {
            ASSERT_TRUE(store) << c.name << ": " << store.error();
            EXPECT_EQ(store->passkeys.size(), static_cast<size_t>(c.passkeys)) << c.name;
        }
    }
}

TEST(PasskeyStoreText, WrittenFormAndBack) {
    Store store{{passkey("AAAAAAAAAAAAAAAAAAAAAA", "example.com", "dQ")}};
    EXPECT_EQ(store_text(store), R"({
  "passkeys": [
    {
      "id": "AAAAAAAAAAAAAAAAAAAAAA",
      "rp_id": "example.com",
      "user_handle": "dQ",
      "user_name": "ann",
      "display_name": "Ann",
      "key": "a2V5",
      "created": 1700000000
    }
  ]
})");
    auto back = parse_store(store_text(store));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->passkeys, store.passkeys);
}

TEST(PasskeyStoreText, Lookups) {
    Store store{{passkey("a", "example.com", "1"), passkey("b", "example.com", "2"), passkey("c", "other.com", "1")}};
    auto ids = [](const std::vector<Passkey>& list) {
        std::string out;
        for (const auto& p : list) out += p.id;
        return out;
    };
    EXPECT_EQ(ids(passkeys_of(store, "example.com")), "ab");
    EXPECT_EQ(ids(passkeys_of(store, "Example.com")), "");
    // An empty list means opposite things: without an allow list all passkeys of the site pass,
    // without an exclude list none is excluded. A listed id counts only within the site, so c,
    // which belongs to other.com, drops out.
    EXPECT_EQ(ids(allowed_passkeys(store, "example.com", {})), "ab");
    EXPECT_EQ(ids(allowed_passkeys(store, "example.com", {"b", "c"})), "b");
    EXPECT_EQ(ids(excluded_passkeys(store, "example.com", {})), "");
    EXPECT_EQ(ids(excluded_passkeys(store, "example.com", {"a"})), "a");
}

TEST_F(PasskeyStore, MissingIsEmptyAndUnreadableIsNone) {
    auto store = read_store(path);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->passkeys.empty());
    write(path, R"({"passkeys": [{"id": "i"}]})");
    EXPECT_FALSE(read_store(path));
    fs::remove(path);
    // Something is there but cannot be read as a file, which must not be taken for a missing and
    // therefore empty store.
    fs::create_directory(path);  // a folder where the file should be
    EXPECT_FALSE(read_store(path));
}

TEST_F(PasskeyStore, OnePasskeyPerSiteAndUserTheNewestLast) {
    ASSERT_TRUE(save_passkey(path, passkey("a", "example.com", "1")));
    ASSERT_TRUE(save_passkey(path, passkey("b", "example.com", "2")));
    ASSERT_TRUE(save_passkey(path, passkey("c", "other.com", "1")));
    // Same site and user handle as a, so d replaces a and goes to the end; c stays because its
    // site differs.
    ASSERT_TRUE(save_passkey(path, passkey("d", "example.com", "1")));
    auto store = read_store(path);
    ASSERT_TRUE(store);
    std::string ids;
    for (const auto& p : store->passkeys) ids += p.id;
    EXPECT_EQ(ids, "bcd");
}

TEST_F(PasskeyStore, WrittenOwnerOnlyAndNeverThroughAStaleOrPlantedTemporaryFile) {
    const fs::path stale = dir_ / "passkeys.json.tmp";
    write(stale, "stale");
    ::chmod(stale.c_str(), 0644);
    const fs::path precious = dir_ / "precious";
    write(precious, "keep me");
    ASSERT_TRUE(save_passkey(path, passkey("a", "example.com", "1")));
    // The link can only be created once the name is free, and remove does not mind if the save
    // already took the file away.
    fs::remove(stale);
    fs::create_symlink(precious, stale);
    // Writing through the link would replace the text of precious. The checks below also make sure
    // that neither the stale file's 0644 nor the link itself ends up as the store.
    ASSERT_TRUE(save_passkey(path, passkey("b", "example.com", "2")));
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(text_of(precious), "keep me");
    ASSERT_TRUE(read_store(path));
    EXPECT_EQ(read_store(path)->passkeys.size(), 2u);
}

TEST_F(PasskeyStore, AStoreThatCannotBeReadIsNeverOverwritten) {
    const std::string unreadable = R"({"passkeys": [{"id": "i"}]})";
    write(path, unreadable);
    // A save has to give up when the old records cannot be read; starting from an empty store
    // would wipe them.
    EXPECT_FALSE(save_passkey(path, passkey("a", "example.com", "1")));
    EXPECT_EQ(text_of(path), unreadable);
}

TEST_F(PasskeyStore, AFolderThatCannotBeWrittenKeepsTheOldStore) {
    ASSERT_TRUE(save_passkey(path, passkey("a", "example.com", "1")));
    const std::string before = text_of(path);
    // Root is not bound by the folder's mode, so the save would succeed and prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
    ::chmod(dir_.c_str(), 0500);
    EXPECT_FALSE(save_passkey(path, passkey("b", "example.com", "2")));
    EXPECT_EQ(text_of(path), before);
}

TEST_F(PasskeyStore, CopiesSavingAtOnceLoseNothing) {
    constexpr int kCopies = 8, kEach = 10;
    std::vector<pid_t> children;
    for (int c = 0; c < kCopies; ++c) {
        // Separate processes, not threads, so a lock held only in one process's memory would not
        // be enough to pass.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            // c * 100 + i gives every save its own id and user, such as 307 for the eighth save of
            // the fourth copy; with a shared user, one save would replace another.
            for (int i = 0; i < kEach; ++i)
                ok &= static_cast<bool>(save_passkey(path, passkey(std::to_string(c * 100 + i), "example.com",
                                                                   std::to_string(c * 100 + i))));
            // _exit leaves without running exit handlers or destructors in the copied test
            // process, which would otherwise go on as a second test run.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto store = read_store(path);
    ASSERT_TRUE(store);
    // 8 copies with 10 saves each make 80; two copies that read the same old store and both wrote
    // it back would leave fewer.
    EXPECT_EQ(store->passkeys.size(), static_cast<size_t>(kCopies * kEach));
}

}  // namespace
}  // namespace vyre::passkey
