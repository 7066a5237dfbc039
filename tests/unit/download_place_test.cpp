// Where a download is written meanwhile: partial files, what an earlier run
// left of them, and the threads transfers run on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "fixtures.h"
#include "util/download_place.h"
#include "util/transfer_threads.h"

namespace vyre::download {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DownloadPlace : public fixtures::TempDirTest {
protected:

    // A file last written `age` before now.
    void make(const std::string& name, std::chrono::seconds age) {
        std::ofstream(dir_ / name) << "left over";
        set_age(dir_ / name, age);
    }
    void set_age(const fs::path& path, std::chrono::seconds age) {
        auto when = std::chrono::system_clock::to_time_t(now_ - age);
        timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    const std::chrono::system_clock::time_point now_ = std::chrono::system_clock::now();
};

TEST(DownloadPartialName, Table) {
    struct Case {
        const char* name;
        bool ours;
    };
    const std::vector<Case> cases{
        {".vyre-0123456789abcdef.part", true},
        {".vyre-0123456789ABCDEF.part", true},
        {".vyre-0123456789abcde.part", false},
        {".vyre-0123456789abcdefa.part", false},
        {".vyre-0123456789abcdeg.part", false},
        {"vyre-0123456789abcdef.part", false},
        {".vyre-0123456789abcdef.part.txt", false},
        {".vyre-0123456789abcdef.part.wkdownload", true},
        {".vyre-0123456789abcdef.wkdownload", false},
        {".vyre-0123456789abcdef.part.wkdownload.wkdownload", false},
        {"report.part", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_partial_name(c.name), c.ours) << c.name;
}

TEST_F(DownloadPlace, StalePartialsAreOursByNameTypeAndAge) {
    const auto day = 24h;
    make(".vyre-00112233445566ff.part", day + 1h);  // left by a killed run
    make(".vyre-0011223344556677.part", day - 1h);  // perhaps another running copy's
    make("report.part", 3 * day);
    make(".vyre-notours.part", 3 * day);
    fs::create_directory(dir_ / ".vyre-aaaaaaaaaaaaaaaa.part");
    set_age(dir_ / ".vyre-aaaaaaaaaaaaaaaa.part", 3 * day);
    make("target", 3 * day);
    fs::create_symlink(dir_ / "target", dir_ / ".vyre-bbbbbbbbbbbbbbbb.part");
    set_age(dir_ / ".vyre-bbbbbbbbbbbbbbbb.part", 3 * day);

    EXPECT_EQ(remove_stale_partials(dir_, now_), 1u);
    EXPECT_EQ(listed(), (std::vector<std::string>{".vyre-0011223344556677.part", ".vyre-aaaaaaaaaaaaaaaa.part",
                                                  ".vyre-bbbbbbbbbbbbbbbb.part", ".vyre-notours.part",
                                                  "report.part", "target"}));
    EXPECT_EQ(remove_stale_partials(dir_ / "missing", now_), 0u);
}

TEST_F(DownloadPlace, StalePartialOfAnotherUserIsLeftAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to give a file away";
    make(".vyre-00112233445566ff.part", 48h);
    ASSERT_EQ(::chown((dir_ / ".vyre-00112233445566ff.part").c_str(), 65534, 65534), 0);
    EXPECT_EQ(remove_stale_partials(dir_, now_), 0u);
    EXPECT_TRUE(fs::exists(dir_ / ".vyre-00112233445566ff.part"));
}

// A download that failed before its partial file was made, in a folder on a
// read-only file system: there is nothing to remove, so nothing to report.
TEST_F(DownloadPlace, NoPartialOnAReadOnlyFileSystemIsNoFailure) {
    const fs::path log = dir_ / "log";
    const fs::path mounted = dir_ / "ro";
    fs::create_directory(mounted);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A mount of this child's own: nothing outside sees it.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mounted.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0)
            _exit(77);
        int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 2);
        remove_partial(mounted / ".vyre-00112233445566ff.part");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mounts here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(log);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "");
}

TEST_F(DownloadPlace, PartialThatCannotBeRemovedIsReported) {
    // A folder where the partial's name is: removing it fails with a cause.
    const fs::path partial = dir_ / ".vyre-00112233445566ff.part";
    fs::create_directory(partial);
    std::ofstream(partial / "inside") << "x";
    testing::internal::CaptureStderr();
    remove_partial(partial);
    std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(logged.starts_with("[Vyre] Failed to remove partial download " + partial.string() + ": ")) << logged;
}

// Tasks that hold their thread until let go.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    int started = 0;
    bool open = false;

    void hold() {
        std::unique_lock l(lock);
        ++started;
        changed.notify_all();
        changed.wait(l, [&] { return open; });
    }
    // The bound only guards against a hang.
    bool wait_started(int n) {
        std::unique_lock l(lock);
        return changed.wait_for(l, 20s, [&] { return started >= n; });
    }
    void release() {
        std::lock_guard l(lock);
        open = true;
        changed.notify_all();
    }
};

TEST(TransferThreads, EachRunsAtOnceUpToTheLimitThenWaitsThenIsRefused) {
    auto gate = std::make_shared<Gate>();
    // Never destroyed, as the program's own: its threads may still be on
    // their way out when the test ends. Held from static storage, as the
    // program holds its own, so that the leak checker sees it kept.
    static TransferThreads& threads = *new TransferThreads(3, 1);
    std::function<void()> task = [gate] { gate->hold(); };
    for (int i = 0; i < 3; ++i) {
        std::function<void()> copy = task;
        ASSERT_TRUE(threads.start(std::move(copy))) << i;
    }
    ASSERT_TRUE(gate->wait_started(3)) << "not every task got a thread of its own";

    std::function<void()> waits = task;
    EXPECT_TRUE(threads.start(std::move(waits)));
    std::function<void()> refused = task;
    EXPECT_FALSE(threads.start(std::move(refused)));
    EXPECT_TRUE(refused) << "a refused task is left to its caller";

    gate->release();
    EXPECT_TRUE(gate->wait_started(4)) << "the waiting task never ran";
}

}  // namespace
}  // namespace vyre::download
