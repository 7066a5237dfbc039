// The settings exchange over stand-in settings pages and a stand-in timer.
#include <gtest/gtest.h>

#include <fstream>

#include "app/extensions/extension_settings_exchange.h"
#include "fixtures.h"

namespace vyre::extensions {
namespace {
namespace fs = std::filesystem;

// A settings page whose replies the test writes.
struct Page {
    std::vector<std::string> loads, scripts;
    std::string poll_reply, snapshot;
};

class StandInBridge : public SettingsBridge {
public:
    explicit StandInBridge(Page& page) : page_(page) {}
    void load(const std::string& reference) override { page_.loads.push_back(reference); }
    void evaluate(const std::string& script, std::function<void(const std::string&)> done) override {
        page_.scripts.push_back(script);
        done(script == kPollScript ? page_.poll_reply : script == kSnapshotScript ? page_.snapshot : "0");
    }

private:
    Page& page_;
};

class Exchange : public fixtures::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directories(dir_ / "extensions");
    }
    void install(const std::string& id, bool settings_page, const std::string& shipped = "") {
        fs::create_directories(dir_ / "extensions" / id);
        if (settings_page) std::ofstream(dir_ / "extensions" / id / kSettingsPage) << "<html></html>";
        if (!shipped.empty()) std::ofstream(dir_ / "extensions" / id / kShippedSettings) << shipped;
    }
    std::shared_ptr<SettingsExchanges> start(const std::vector<std::string>& loaded, bool incognito) {
        SettingsHooks hooks;
        hooks.make_bridge = [this](const std::string& id) { return std::make_unique<StandInBridge>(pages_[id]); };
        hooks.page_window_open = [] { return false; };
        hooks.reload_app_pages = [this] { ++app_reloads_; };
        hooks.run_after = [this](std::chrono::milliseconds d, std::function<void()> fn) {
            EXPECT_EQ(d, kAfterRestart);
            timers_.push_back(std::move(fn));
        };
        hooks.quicken = [this] { ++quickened_; };
        hooks.observe_activity = [this](bool a) { activity_.push_back(a); };
        hooks.stop_watcher = [this] { ++stopped_; };
        auto x = std::make_shared<SettingsExchanges>(SettingsFiles(dir_ / "settings"), hooks);
        started_ = x->start(dir_ / "extensions", loaded, incognito);
        return x;
    }
    void fire_timers() {
        for (auto& t : std::exchange(timers_, {})) t();
    }
    std::string list(const std::string& id, const char* name) {
        return fs::exists(dir_ / "settings" / (id + "." + name)) ? fixtures::text_of(dir_ / "settings" / (id + "." + name)) : "(none)";
    }

    std::map<std::string, Page> pages_;
    std::vector<std::function<void()>> timers_;
    std::vector<bool> activity_;
    int app_reloads_ = 0, quickened_ = 0, stopped_ = 0;
    bool started_ = false;
};

TEST_F(Exchange, ShippedSettingsAreAppliedOnceThenWatched) {
    install("reader", true, R"({"id": "v1"})");
    install("plain", false);
    auto x = start({"plain", "reader"}, false);
    ASSERT_TRUE(started_);
    EXPECT_FALSE(pages_.count("plain"));  // no settings page: no exchange
    EXPECT_EQ(pages_["reader"].loads, std::vector<std::string>{"vyre-settings.html#apply"});

    pages_["reader"].poll_reply = "ready 1 ";  // still applying
    x->poll_cycle();
    EXPECT_EQ(activity_.back(), true);
    EXPECT_EQ(x->state("reader"), ExchangeState::applying);

    pages_["reader"].poll_reply = "written 1 v1";
    x->poll_cycle();
    EXPECT_EQ(x->state("reader"), ExchangeState::done);
    EXPECT_EQ(pages_["reader"].scripts.back(), kRestartScript);
    EXPECT_EQ(list("reader", "ids"), "v1\n");
    EXPECT_EQ(list("reader", "applied"), "v1\n");
    EXPECT_EQ(app_reloads_, 0);
    fire_timers();  // two seconds on
    EXPECT_EQ(x->state("reader"), ExchangeState::watching);
    EXPECT_EQ(pages_["reader"].loads.back(), "vyre-settings.html");
    EXPECT_EQ(app_reloads_, 1);
    EXPECT_EQ(quickened_, 1);

    // The next start finds it applied.
    pages_.clear();
    auto next = start({"reader"}, false);
    EXPECT_EQ(pages_["reader"].loads, std::vector<std::string>{"vyre-settings.html"});
}

TEST_F(Exchange, CurrentSettingsAreKeptWhenTheirIdentifierChanges) {
    install("reader", true);
    auto x = start({"reader"}, false);
    EXPECT_EQ(pages_["reader"].loads, std::vector<std::string>{"vyre-settings.html"});
    pages_["reader"].poll_reply = "ready 1 s1";
    pages_["reader"].snapshot = R"({"id": "s1", "theme": "dark"})";
    x->poll_cycle();
    EXPECT_EQ(fixtures::text_of(dir_ / "settings/reader.json"), pages_["reader"].snapshot);
    EXPECT_EQ(fixtures::mode_of(dir_ / "settings/reader.json"), 0600u);
    EXPECT_EQ(fixtures::mode_of(dir_ / "settings"), 0700u);
    EXPECT_EQ(activity_.back(), false);
    std::size_t scripts = pages_["reader"].scripts.size();
    x->poll_cycle();  // same identifier: only the poll
    EXPECT_EQ(pages_["reader"].scripts.size(), scripts + 1);
    EXPECT_EQ(quickened_, 1);
}

TEST_F(Exchange, IncognitoAppliesEveryTimeWritesNothingAndEnds) {
    install("reader", true, R"({"id": "v1"})");
    install("quiet", true);  // incognito without shipped settings: no part
    auto x = start({"quiet", "reader"}, true);
    EXPECT_FALSE(pages_.count("quiet"));
    EXPECT_EQ(pages_["reader"].loads, std::vector<std::string>{"vyre-settings.html#apply"});
    pages_["reader"].poll_reply = "written 1 v1";
    x->poll_cycle();
    fire_timers();
    EXPECT_TRUE(x->empty());
    EXPECT_EQ(stopped_, 1);
    EXPECT_EQ(app_reloads_, 1);
    EXPECT_FALSE(fs::exists(dir_ / "settings"));
}

TEST_F(Exchange, FailedApplyIsWatchedOrRemoved) {
    install("reader", true, R"({"id": "v1"})");
    auto x = start({"reader"}, false);
    pages_["reader"].poll_reply = "failed 1";
    x->poll_cycle();
    EXPECT_EQ(x->state("reader"), ExchangeState::watching);
    EXPECT_EQ(pages_["reader"].loads.back(), "vyre-settings.html");
    EXPECT_EQ(list("reader", "applied"), "(none)");

    pages_.clear();
    auto incognito = start({"reader"}, true);
    pages_["reader"].poll_reply = "failed 1";
    incognito->poll_cycle();
    EXPECT_TRUE(incognito->empty());
    EXPECT_EQ(stopped_, 1);
    start({}, false);
    EXPECT_FALSE(started_);
}

}  // namespace
}  // namespace vyre::extensions
