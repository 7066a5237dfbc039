// Asking the main thread from a worker: the answer when the loop runs, none
// when it is stuck, and no deadlock when the main thread asks itself.
#include <gtest/gtest.h>
#include <glib.h>

#include <atomic>
#include <thread>

#include "shell/main_thread.h"

namespace vyre::shell {
namespace {

using namespace std::chrono_literals;

// Runs the default main loop until `done`.
void spin_until(const std::atomic<bool>& done) {
    while (!done) g_main_context_iteration(nullptr, FALSE), std::this_thread::sleep_for(1ms);
}

TEST(AskMain, WorkerGetsTheMainThreadsAnswer) {
    std::atomic<bool> done = false;
    std::optional<std::thread::id> answered_on;
    std::thread worker([&] {
        answered_on = ask_main<std::thread::id>([] { return std::this_thread::get_id(); }, 5s);
        done = true;
    });
    spin_until(done);
    worker.join();
    ASSERT_TRUE(answered_on);
    EXPECT_EQ(*answered_on, std::this_thread::get_id());
}

TEST(AskMain, StuckMainThreadGivesNoneAndTheLateAnswerIsHarmless) {
    std::optional<int> answer = 1;
    std::thread worker([&] { answer = ask_main<int>([] { return 7; }, 100ms); });
    worker.join();  // the main loop does not run meanwhile
    EXPECT_FALSE(answer);
    // The query still runs later, into a channel nobody waits on.
    for (int i = 0; i < 10; ++i) g_main_context_iteration(nullptr, FALSE);
}

TEST(AskMain, OnTheMainThreadItRunsAtOnce) {
    EXPECT_TRUE(on_main_thread());
    EXPECT_EQ(ask_main<int>([] { return 3; }, 0ms), 3);
    bool off_main = true;
    std::thread([&] { off_main = !on_main_thread(); }).join();
    EXPECT_TRUE(off_main);
}

}  // namespace
}  // namespace vyre::shell
