// The extension settings exchange: lists, files, start states, replies
// and the polling pace.
#include <gtest/gtest.h>

#include <fstream>

#include "app/extensions/extension_settings.h"
#include "app/extensions/extension_settings_pace.h"
#include "fixtures.h"

namespace vyre::extensions {
namespace {
namespace fs = std::filesystem;

class Settings : public fixtures::TempDirTest {
protected:
    fs::path folder() const { return dir_ / "data" / kSettingsFolder; }
    SettingsFiles files() const { return SettingsFiles(folder()); }
    void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
};

TEST_F(Settings, ListsKeepTheirLimitAndRefuseLineBreaks) {
    SettingsFiles f = files();
    EXPECT_TRUE(f.read_list("ext", kIdsList).empty());
    for (int i = 0; i < 64; ++i) EXPECT_TRUE(f.note("ext", kIdsList, "id" + std::to_string(i), kIdsLimit));
    EXPECT_TRUE(f.note("ext", kIdsList, "id5", kIdsLimit));  // listed: unchanged
    EXPECT_EQ(f.read_list("ext", kIdsList).size(), 64u);
    EXPECT_TRUE(f.note("ext", kIdsList, "new", kIdsLimit));
    auto lines = f.read_list("ext", kIdsList);
    ASSERT_EQ(lines.size(), 64u);
    EXPECT_EQ(lines.front(), "id1");
    EXPECT_EQ(lines.back(), "new");
    EXPECT_EQ(fixtures::text_of(folder() / "ext.ids").substr(0, 8), "id1\nid2\n");
    EXPECT_EQ(fixtures::mode_of(folder()), 0700u);
    EXPECT_EQ(fixtures::mode_of(folder() / "ext.ids"), 0600u);

    for (int i = 0; i < 70; ++i) f.note("ext", kAppliedList, "a" + std::to_string(i));
    EXPECT_EQ(f.read_list("ext", kAppliedList).size(), 70u);  // no limit

    EXPECT_FALSE(f.note("ext", kAppliedList, "two\nlines"));
    EXPECT_FALSE(f.note("ext", kAppliedList, "cr\rhere"));
    EXPECT_EQ(f.read_list("ext", kAppliedList).size(), 70u);
    EXPECT_TRUE(f.note("ext", kAppliedList, ""));  // nothing to note
    EXPECT_EQ(f.read_list("ext", kAppliedList).size(), 70u);

    write(folder() / "crlf.ids", "a\r\nb\n\nc");
    EXPECT_EQ(f.read_list("crlf", kIdsList), (std::vector<std::string>{"a", "b", "", "c"}));
    // A lone carriage return ends a line too: no identifier read holds one.
    write(folder() / "cr.ids", "a\rb\r\r\nc\r");
    EXPECT_EQ(f.read_list("cr", kIdsList), (std::vector<std::string>{"a", "b", "", "c"}));
    // A ".partial" left by an older write does no harm.
    write(folder() / "ext.applied.partial", "half");
    EXPECT_TRUE(f.note("ext", kAppliedList, "after"));
    EXPECT_EQ(f.read_list("ext", kAppliedList).back(), "after");

    SettingsFiles none(std::nullopt);
    EXPECT_FALSE(none.file_path("ext", "ids"));
    EXPECT_TRUE(none.read_list("ext", kIdsList).empty());
    EXPECT_FALSE(none.note("ext", kIdsList, "x"));
    EXPECT_EQ(*files().file_path("ext", "json"), folder() / "ext.json");
}

TEST(SettingsScripts, AsFunctionBodiesThatReturnTheirValue) {
    EXPECT_EQ(settings_script_body(kPollScript), std::string("return (") + kPollScript + ");");
    EXPECT_EQ(settings_script_body(kSnapshotScript), std::string("return (") + kSnapshotScript + ");");
    EXPECT_EQ(settings_script_body(kRestartScript), "window.vyreSettings && vyreSettings.restart(); return ( 0);");
}

TEST_F(Settings, ShippedIdentifier) {
    struct Case {
        const char* text;  // nullptr: no file
        std::optional<std::string> expected;
    };
    std::vector<Case> cases{
        {R"({"id": "v1", "x": 1})", "v1"},
        {R"({"id": ""})", std::nullopt},
        {R"({"id": 5})", std::nullopt},
        {R"({"id": "a\nb"})", std::nullopt},
        {"not json", std::nullopt},
        {"[]", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir_ / "ext");
        fs::create_directories(dir_ / "ext");
        if (c.text) write(dir_ / "ext" / kShippedSettings, c.text);
        EXPECT_EQ(read_shipped_settings_id(dir_ / "ext"), c.expected) << (c.text ? c.text : "(none)");
    }
}

TEST_F(Settings, StartStates) {
    SettingsFiles f = files();
    f.note("applied-ext", kAppliedList, "v1");
    f.note("seen-ext", kIdsList, "v1");
    struct Case {
        const char* id;
        std::optional<std::string> shipped;
        bool incognito;
        std::optional<ExchangeState> expected;
    };
    std::vector<Case> cases{
        {"new-ext", "v1", false, ExchangeState::applying},
        {"applied-ext", "v1", false, ExchangeState::watching},
        {"applied-ext", "v2", false, ExchangeState::applying},
        {"seen-ext", "v1", false, ExchangeState::watching},
        {"new-ext", std::nullopt, false, ExchangeState::watching},
        {"applied-ext", "v1", true, ExchangeState::applying},
        {"new-ext", std::nullopt, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(choose_start_state(c.id, c.shipped, c.incognito, f), c.expected) << c.id << " " << c.shipped.value_or("-");
    // Seen only among the ids: counted as applied from now on.
    EXPECT_EQ(f.read_list("seen-ext", kAppliedList), std::vector<std::string>{"v1"});
    EXPECT_TRUE(f.read_list("new-ext", kAppliedList).empty());
    EXPECT_EQ(settings_page_reference(true), "vyre-settings.html#apply");
    EXPECT_EQ(settings_page_reference(false), "vyre-settings.html");
}

TEST_F(Settings, RepliesMoveTheExchange) {
    struct Case {
        const char* what;
        ExchangeState state;
        bool incognito;
        const char* last_id;
        const char* reply;
        ReplyAction action;
        ExchangeState after;
    };
    using S = ExchangeState;
    using A = ReplyAction;
    std::vector<Case> cases{
        {"empty", S::applying, false, "", "", A::nothing, S::applying},
        {"one word", S::applying, false, "", "written", A::nothing, S::applying},
        {"written", S::applying, false, "", "written 3 v1", A::restart, S::done},
        {"written, incognito", S::applying, true, "", "  written\t3  v1 ", A::restart, S::done},
        {"failed", S::applying, false, "", "failed 3", A::reload_plainly, S::watching},
        {"failed, incognito", S::applying, true, "", "failed 3", A::remove, S::done},
        {"applying, ready", S::applying, false, "", "ready 3 v1", A::nothing, S::applying},
        {"done", S::done, false, "", "written 3 v1", A::nothing, S::done},
        {"ready, new id", S::watching, false, "", "ready 3 v2", A::take_snapshot, S::watching},
        {"ready, same id", S::watching, false, "v2", "ready 3 v2", A::nothing, S::watching},
        {"ready, no id", S::watching, false, "", "ready 3", A::nothing, S::watching},
        {"ready, incognito", S::watching, true, "", "ready 3 v2", A::nothing, S::watching},
        {"other word", S::watching, false, "", "busy 3 v2", A::nothing, S::watching},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder());
        SettingsExchange e{"ext", c.last_id, c.incognito, c.state};
        EXPECT_EQ(classify_settings_reply(&e, c.reply, files()), c.action) << c.what;
        EXPECT_EQ(e.state, c.after) << c.what;
        bool noted = c.action == A::restart && !c.incognito;
        EXPECT_EQ(files().read_list("ext", kIdsList), noted ? std::vector<std::string>{"v1"} : std::vector<std::string>{}) << c.what;
        EXPECT_EQ(files().read_list("ext", kAppliedList), noted ? std::vector<std::string>{"v1"} : std::vector<std::string>{}) << c.what;
        if (c.incognito) {
            EXPECT_FALSE(fs::exists(folder())) << c.what;
        }
    }
    EXPECT_EQ(classify_settings_reply(nullptr, "ready 1 x", files()), A::no_exchange);
}

TEST_F(Settings, SnapshotsAreKeptOnce) {
    SettingsExchange e{"ext", "", false, ExchangeState::watching};
    ASSERT_EQ(classify_settings_reply(&e, "ready 1 v2", files()), ReplyAction::take_snapshot);
    const std::string snapshot = R"({"id": "v2", "storage": {"a": 1}})";
    keep_settings_snapshot(e, snapshot, files());
    EXPECT_EQ(fixtures::text_of(folder() / "ext.json"), snapshot);
    EXPECT_EQ(fixtures::mode_of(folder() / "ext.json"), 0600u);
    EXPECT_EQ(e.last_id, "v2");
    EXPECT_EQ(files().read_list("ext", kIdsList), std::vector<std::string>{"v2"});
    EXPECT_EQ(classify_settings_reply(&e, "ready 1 v2", files()), ReplyAction::nothing);

    for (const char* ignored : {"not json", R"({"id": 3})", "[]", "", R"({"id": "x\ny"})"}) {
        keep_settings_snapshot(e, ignored, files());
        EXPECT_EQ(fixtures::text_of(folder() / "ext.json"), snapshot) << ignored;
        EXPECT_EQ(e.last_id, "v2") << ignored;
    }
    // A snapshot that cannot be written is asked for again.
    fs::remove(folder() / "ext.json");
    fs::create_directories(folder() / "ext.json" / "in-the-way");
    SettingsExchange blocked{"ext", "", false, ExchangeState::watching};
    keep_settings_snapshot(blocked, R"({"id": "v3"})", files());
    EXPECT_EQ(blocked.last_id, "");
    EXPECT_EQ(classify_settings_reply(&blocked, "ready 1 v3", files()), ReplyAction::take_snapshot);
}

TEST(PollPace, WaitSchedule) {
    auto waits = [](PollPace& p, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(static_cast<int>(p.next_wait().count()));
        return out;
    };
    // At start: quick while opened; the first quiet cycle leaves 8 quick polls.
    PollPace start;
    EXPECT_EQ(waits(start, 2), (std::vector<int>{2, 2}));
    start.observe_activity(false);
    EXPECT_EQ(waits(start, 8), std::vector<int>(8, 2));
    EXPECT_EQ(waits(start, 8), (std::vector<int>{4, 8, 16, 32, 60, 300, 300, 300}));

    // A page opened from the menu: quick while its window is open, however
    // long, then 8 more, then the backoff from its start.
    PollPace p = start;
    p.page_opened();
    for (int cycle = 0; cycle < 30; ++cycle) {
        EXPECT_EQ(p.next_wait().count(), 2) << cycle;
        p.observe_activity(true);
    }
    p.observe_activity(false);
    EXPECT_EQ(waits(p, 8), std::vector<int>(8, 2));
    EXPECT_EQ(waits(p, 7), (std::vector<int>{4, 8, 16, 32, 60, 300, 300}));

    // A reply acted upon brings back at least 8 quick polls.
    p.quicken();
    EXPECT_EQ(waits(p, 9), (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 4}));
    PollPace many;
    many.settings_opened = false;
    many.quick_polls = 12;
    many.quicken();
    EXPECT_EQ(many.quick_polls, 12u);
    many.backoff_step = 0xFFFFFFFFu;
    many.quick_polls = 0;
    EXPECT_EQ(many.next_wait().count(), 300);
    EXPECT_EQ(many.backoff_step, 0xFFFFFFFFu);
}

TEST(PollPace, StopEndsTheWatcherWait) {
    SettingsSync& sync = SettingsSync::instance();
    EXPECT_EQ(&sync, &SettingsSync::instance());
    sync.stop();
    EXPECT_FALSE(sync.wait_for_next_poll());
}

}  // namespace
}  // namespace vyre::extensions
