// The one window and its tabs as extensions see them.
#include <gtest/gtest.h>

#include <map>

#include "app/extensions/extension_tabs.h"

namespace vyre::extensions {
namespace {

class Tabs : public ::testing::Test {
protected:
    ViewLookup lookup() {
        return [this](ViewId v) {
            auto f = views_.find(v);
            return f == views_.end() ? ViewFacts{} : f->second;
        };
    }
    void open(ViewId v, std::string url, bool key = false) {
        views_[v] = ViewFacts{true, key, url, "title " + std::to_string(v), false, 800, 600};
    }
    std::vector<int> ids(const std::vector<TabInfo>& tabs) {
        std::vector<int> out;
        for (const auto& t : tabs) out.push_back(t.id);
        return out;
    }
    std::map<ViewId, ViewFacts> views_;
    ExtensionTabs tabs_;
};

TEST_F(Tabs, ActiveTabFollowsTheKeyWindow) {
    struct Case {
        const char* what;
        bool first_key, second_key, first_gone;
        std::optional<int> active;
    };
    std::vector<Case> cases{
        {"second window key", false, true, false, 2},
        {"first window key", true, false, false, 1},
        {"no key window: the first live tab", false, false, false, 1},
        {"first gone, none key", false, false, true, 2},
    };
    for (const auto& c : cases) {
        views_.clear();
        tabs_ = ExtensionTabs();
        open(10, "https://a.test/", c.first_key);
        open(20, "https://b.test/", c.second_key);
        tabs_.register_tab(10, lookup());
        tabs_.register_tab(20, lookup());
        if (c.first_gone) views_.erase(10);
        auto active = tabs_.active_tab(lookup());
        ASSERT_EQ(active.has_value(), c.active.has_value()) << c.what;
        EXPECT_EQ(active->id, *c.active) << c.what;
        for (const TabInfo& t : tabs_.live_tabs(lookup())) EXPECT_EQ(t.active, t.id == *c.active) << c.what;
    }
    views_.clear();
    EXPECT_FALSE(tabs_.active_tab(lookup()));
    EXPECT_TRUE(tabs_.live_tabs(lookup()).empty());
}

TEST_F(Tabs, RegistrationPrunesGoneViewsAndAnnouncesTheWindowOnce) {
    open(1, "https://a.test/");
    open(2, "https://b.test/");
    Registration first = tabs_.register_tab(1, lookup());
    EXPECT_TRUE(first.window_opened);
    EXPECT_EQ(first.tab_id, 1);
    EXPECT_TRUE(first.closed.empty());
    EXPECT_TRUE(first.added);
    EXPECT_FALSE(tabs_.register_tab(2, lookup()).window_opened);

    views_.erase(1);  // gone at once from the answers, reported only at the next registration
    EXPECT_EQ(ids(tabs_.live_tabs(lookup())), std::vector<int>{2});
    EXPECT_FALSE(tabs_.tab(1, lookup()));
    open(3, "https://c.test/");
    Registration third = tabs_.register_tab(3, lookup());
    EXPECT_EQ(third.closed, std::vector<ViewId>{1});
    EXPECT_EQ(third.closed_tabs, std::vector<int>{1});
    EXPECT_EQ(third.tab_id, 3);
    EXPECT_FALSE(third.window_opened);
    Registration again = tabs_.register_tab(2, lookup());
    EXPECT_TRUE(again.closed.empty());
    EXPECT_FALSE(again.added);
    EXPECT_EQ(again.tab_id, 2);
    EXPECT_EQ(ids(tabs_.live_tabs(lookup())), (std::vector<int>{2, 3}));  // a second registration adds nothing
    EXPECT_EQ(tabs_.live_tabs(lookup())[1].index, 1);
    EXPECT_EQ(tabs_.tab_of_view(3, lookup())->id, 3);
}

TEST_F(Tabs, QueryAndTheirObjects) {
    open(1, "https://mail.test/inbox");
    open(2, "https://other.test/", true);
    views_[2].loading = true;
    tabs_.register_tab(1, lookup());
    tabs_.register_tab(2, lookup());
    struct Case {
        const char* query;
        std::vector<int> expected;
    };
    std::vector<Case> cases{
        {R"({})", {1, 2}},
        {R"({"active": true, "currentWindow": true})", {2}},
        {R"({"active": false})", {1}},
        {R"({"lastFocusedWindow": false})", {}},
        {R"({"windowId": 1})", {1, 2}},
        {R"({"windowId": -2})", {1, 2}},
        {R"({"windowId": 7})", {}},
        {R"({"status": "complete"})", {1}},
        {R"({"status": "loading"})", {2}},
        {R"({"url": "https://mail.test/*"})", {1}},
        {R"({"url": ["*://nothing/*", "*://other.test/*"]})", {2}},
        {R"({"url": "<all_urls>"})", {1, 2}},
        {R"({"url": "https://mail.test:443/*"})", {1}},  // a match pattern, not text
        {R"({"url": "https://*.test/inbox"})", {1}},
        {R"({"title": "title 1"})", {1}},
        {R"({"active": "yes"})", {1, 2}},
        {R"([])", {1, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(tabs_.query(tab_query_from_json(nlohmann::json::parse(c.query)), lookup())), c.expected) << c.query;

    auto tab = tab_json(*tabs_.tab(2, lookup()));
    EXPECT_EQ(tab["id"], 2);
    EXPECT_EQ(tab["windowId"], kWindowId);
    EXPECT_EQ(tab["active"], true);
    EXPECT_EQ(tab["status"], "loading");
    EXPECT_EQ(tab["url"], "https://other.test/");
    auto window = window_json(tabs_.live_tabs(lookup()), true, true);
    EXPECT_EQ(window["id"], kWindowId);
    EXPECT_EQ(window["tabs"].size(), 2u);
    EXPECT_FALSE(window_json({}, false, false).contains("tabs"));
}

}  // namespace
}  // namespace vyre::extensions
