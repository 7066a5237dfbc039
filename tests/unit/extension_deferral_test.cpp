// The first page of a window waits for the extensions, three seconds at most.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/extensions/extension_deferral.h"

namespace vyre::extensions {
namespace {

// A timer driven by the test: nothing fires until `advance` says so.
class StandInTimer : public Timer {
public:
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        pending_.push_back({now_ + delay, std::move(fire)});
    }
    void advance(std::chrono::milliseconds by) {
        now_ += by;
        for (std::size_t i = 0; i < pending_.size(); ++i)
            if (pending_[i].at <= now_ && pending_[i].fire) std::exchange(pending_[i].fire, nullptr)();
    }
    std::size_t started() const { return pending_.size(); }

private:
    struct Pending {
        std::chrono::milliseconds at;
        std::function<void()> fire;
    };
    std::chrono::milliseconds now_{0};
    std::vector<Pending> pending_;
};

class Deferral : public ::testing::Test {
protected:
    ExtensionDeferral make(std::size_t pending) {
        return ExtensionDeferral(pending, timer_, [this](std::string_view line) { lines_.emplace_back(line); });
    }
    std::function<void()> note(std::string what) {
        return [this, what] { ran_.push_back(what); };
    }
    StandInTimer timer_;
    std::vector<std::string> lines_, ran_;
};

TEST_F(Deferral, NothingLoadingRunsAtOnce) {
    auto d = make(0);
    d.run_when_loaded(note("a"));
    EXPECT_EQ(ran_, std::vector<std::string>{"a"});
    EXPECT_EQ(timer_.started(), 0u);
}

TEST_F(Deferral, WaitsForTheLastLoadThenRunsInOrderOnce) {
    auto d = make(2);
    d.run_when_loaded(note("first window"));
    d.run_when_loaded(note("second window"));
    EXPECT_TRUE(ran_.empty());
    EXPECT_FALSE(d.load_finished());  // one of two, e.g. the one that failed to read
    EXPECT_TRUE(ran_.empty());
    EXPECT_TRUE(d.load_finished());
    EXPECT_EQ(ran_, (std::vector<std::string>{"first window", "second window"}));
    timer_.advance(std::chrono::seconds(3));
    EXPECT_EQ(ran_.size(), 2u);
    EXPECT_TRUE(lines_.empty());
    EXPECT_FALSE(d.loading());
    d.run_when_loaded(note("later"));
    EXPECT_EQ(ran_.back(), "later");
    EXPECT_TRUE(d.load_finished());  // a late extra report changes nothing
    EXPECT_EQ(ran_.size(), 3u);
}

TEST_F(Deferral, SlowLoadsOpenThePageAfterThreeSeconds) {
    auto d = make(1);
    d.run_when_loaded(note("a"));
    timer_.advance(std::chrono::milliseconds(1000));
    d.run_when_loaded(note("b"));
    timer_.advance(std::chrono::milliseconds(1999));
    EXPECT_TRUE(ran_.empty());
    timer_.advance(std::chrono::milliseconds(1));  // the first timer takes both
    EXPECT_EQ(ran_, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(lines_, std::vector<std::string>{std::string(kStillLoadingLine)});
    timer_.advance(std::chrono::seconds(5));  // the second finds nothing, logs nothing
    EXPECT_EQ(lines_.size(), 1u);
    EXPECT_TRUE(d.load_finished());  // loads done at last: nothing runs twice
    EXPECT_EQ(ran_.size(), 2u);
}

TEST_F(Deferral, CallbackMayDeferAgainAndTimerOutlivesTheDeferral) {
    {
        auto d = make(1);
        d.run_when_loaded([&] {
            ran_.push_back("outer");
            d.run_when_loaded(note("inner"));
        });
        d.load_finished();
        EXPECT_EQ(ran_, (std::vector<std::string>{"outer", "inner"}));
        d.run_when_loaded(note("kept"));  // runs at once: loaded
    }
    auto gone = std::make_unique<ExtensionDeferral>(1, timer_, nullptr);
    gone->run_when_loaded(note("never"));
    gone.reset();
    timer_.advance(std::chrono::seconds(3));
    EXPECT_EQ(ran_.back(), "kept");
}

}  // namespace
}  // namespace vyre::extensions
