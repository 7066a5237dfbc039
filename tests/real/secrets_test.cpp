// The passkey wrap key in a real keyring: gnome-keyring on the session's own
// bus, unlocked with a password as a login would, reached by separate
// processes like separate runs of the program.
#include <gtest/gtest.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/keyring.h"
#include "support/session.h"

namespace vyre::test {
namespace {

namespace fs = std::filesystem;

struct Finished {
    // A raw wait status, not an exit code: on Linux, exit code 1 is stored as 256. Read it through
    // exited_with. It stays -1 if the process never started, which matches no exit code.
    int status = -1;
    std::string out, err;
};

// `argv` run to its end, with `env` set on top of the test's environment.
Finished run(std::vector<std::string> argv, const std::vector<std::pair<std::string, std::string>>& env = {}) {
    // These pointers refer to the strings in `argv`, which must not change until the spawn is
    // over. The closing null marks the end of the list.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // A copy of the environment, so the test's own is untouched. Setting a variable may move the
    // array, hence the reassignment; TRUE replaces an existing value.
    gchar** envp = g_get_environ();
    for (auto& [k, v] : env) envp = g_environ_setenv(envp, k.c_str(), v.c_str(), TRUE);
    gchar *out = nullptr, *err = nullptr;
    Finished r;
    GError* error = nullptr;
    // False means that the process could not be run; a program that ran and exited with an error
    // still gives true.
    if (!g_spawn_sync(nullptr, args.data(), envp, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &r.status,
                      &error)) {
        ADD_FAILURE() << argv[0] << ": " << error->message;
        g_error_free(error);
    }
    g_strfreev(envp);
    // Both pointers are still null after a failed spawn, and a std::string can't be made from
    // null.
    r.out = out ? out : "";
    r.err = err ? err : "";
    g_free(out);
    g_free(err);
    return r;
}

// Each call is a new process, so a key that comes back the same was not merely held in memory.
Finished probe(const std::string& app, const std::vector<std::pair<std::string, std::string>>& env = {}) {
    return run({VYRE_SECRETS_PROBE, "key", app}, env);
}

// False for every code if a signal ended the process, so a crash can't pass for an expected error
// exit.
bool exited_with(const Finished& r, int code) { return WIFEXITED(r.status) && WEXITSTATUS(r.status) == code; }

class Secrets : public ::testing::Test {
protected:
    Session session;
    // Optional so that a test can stop the keyring and start another within the same session. It
    // comes after `session`, which it is built from, and is destroyed before it.
    std::optional<Keyring> keyring{std::in_place, session};
};

TEST_F(Secrets, FirstUseStoresAKeyThatLaterRunsGetBack) {
    Finished first = probe("com.example.one");
    ASSERT_TRUE(exited_with(first, 0)) << first.err;
    ASSERT_EQ(first.out.size(), 65u) << first.out;  // 32 bytes in hex, a newline
    EXPECT_EQ(first.err, "");
    EXPECT_TRUE(fs::exists(session.data_dir() / "keyrings" / "login.keyring"));

    Finished second = probe("com.example.one");
    ASSERT_TRUE(exited_with(second, 0)) << second.err;
    EXPECT_EQ(second.out, first.out);

    Finished other = probe("com.example.two");
    ASSERT_TRUE(exited_with(other, 0)) << other.err;
    EXPECT_NE(other.out, first.out);

    // Kept on disk, as after a new login.
    keyring.reset();
    // Same session, so the same data directory: the new keyring has to find the key in what the
    // old one left there.
    keyring.emplace(session);
    Finished after_login = probe("com.example.one");
    ASSERT_TRUE(exited_with(after_login, 0)) << after_login.err;
    EXPECT_EQ(after_login.out, first.out);
}

TEST_F(Secrets, AnItemThatHoldsNoKeyIsAnErrorAndStaysAsItIs) {
    // Empty, half the length, and one byte either side of the required 32. Each size has its own
    // app name, so the items stay apart.
    for (int size : {0, 16, 31, 33}) {
        const std::string app = "com.example.size" + std::to_string(size);
        ASSERT_TRUE(exited_with(run({VYRE_SECRETS_PROBE, "plant", app, std::to_string(size)}), 0)) << size;
        // The second attempt shows that the first left the item alone: had it stored a fresh key,
        // this run would exit with 0.
        for (int attempt = 0; attempt < 2; ++attempt) {
            Finished r = probe(app);
            EXPECT_TRUE(exited_with(r, 1)) << size << ": " << r.out;
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("not a key of 32 bytes"), std::string::npos) << r.err;
        }
    }
}

class SecretsWithoutService : public ::testing::Test {
protected:
    Session session;
};

TEST_F(SecretsWithoutService, IsAnErrorAndNoCrash) {
    // Here a bus answers but offers no Secret Service; further down there is no bus to connect to
    // at all. Both must end in the same message and exit code 1.
    BareBus bus;
    Finished r = probe("com.example.one", {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    EXPECT_TRUE(exited_with(r, 1)) << r.status << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no Secret Service on the session bus"), std::string::npos) << r.err;

    Finished no_bus = probe("com.example.one", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}});
    EXPECT_TRUE(exited_with(no_bus, 1)) << no_bus.status << no_bus.err;
    EXPECT_NE(no_bus.err.find("no Secret Service on the session bus"), std::string::npos) << no_bus.err;
}

}  // namespace
}  // namespace vyre::test
