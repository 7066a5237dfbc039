// What extensions' pages hear of tabs, windows and main-frame navigations.
#include "app/extensions/tab_events.h"

#include <gtest/gtest.h>

namespace vyre::extensions {
namespace {

using nlohmann::json;
using shell::LoadStep;

// Turns tab registrations, tab updates and load steps into extension events and compares their
// names, order and arguments. Each test gives plain values to one function, registration_events,
// update_event or navigation_events, and reads the JSON that comes back, so no browser view is
// needed. This helper reduces a list of events to its names and checks on the way that each one is
// marked as a tab event.
std::vector<std::string> names(const std::vector<json>& events) {
    std::vector<std::string> out;
    for (const json& e : events) {
        EXPECT_EQ(e["type"], "tabEvent");
        out.push_back(e["name"].get<std::string>());
    }
    return out;
}

// Fields not set here keep their defaults. Events report `loading` as a status, "loading" for true
// and "complete" for false.
TabInfo tab(int id, std::string url, std::string title, bool loading) {
    TabInfo t;
    t.id = id;
    t.url = std::move(url);
    t.title = std::move(title);
    t.loading = loading;
    return t;
}

TEST(TabEvents, ARegistrationTellsWhatChangedInOrder) {
    struct Case {
        const char* what;
        // The last field, `added`, is left out in most rows and then counts as true, since those
        // rows expect the tab to be created. Only the last row sets it to false.
        Registration registration;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"the first tab opens the window",
         {{}, {}, true, 1},
         {"windows.onCreated", "tabs.onCreated", "tabs.onActivated", "windows.onFocusChanged"}},
        {"a later tab", {{}, {}, false, 2}, {"tabs.onCreated", "tabs.onActivated", "windows.onFocusChanged"}},
        {"closed tabs first, in order",
         {{10, 20}, {1, 2}, false, 3},
         {"tabs.onRemoved", "tabs.onRemoved", "tabs.onCreated", "tabs.onActivated", "windows.onFocusChanged"}},
        {"a view registered again: its pruning alone", {{10}, {1}, false, 2, false}, {"tabs.onRemoved"}},
    };
    // The caller supplies the window's JSON, and windows.onCreated carries it unchanged as its
    // argument.
    const json window = {{"id", kWindowId}};
    for (const Case& c : cases) {
        auto events = registration_events(c.registration, tab(c.registration.tab_id, "https://a.test/", "A", true),
                                          window);
        EXPECT_EQ(names(events), c.names) << c.what;
        // `at` walks the events in their promised order: removals, the window if it was opened,
        // then the tab's creation, activation and focus. With two closed tabs it stands at 2 after
        // the loop, so creation is event 2, activation 3 and focus 4.
        std::size_t at = 0;
        for (int closed : c.registration.closed_tabs) {
            // Closing tabs never reports the window as closing here, and each removal names its
            // own tab, in the order of closed_tabs.
            EXPECT_EQ(events[at++]["args"], json::array({closed, {{"windowId", kWindowId}, {"isWindowClosing", false}}}))
                << c.what;
        }
        // A view registered again yields nothing after the removals, so the reads below would run
        // past the end of the list.
        if (!c.registration.added) continue;
        // Only the first row has this extra event; skipping it moves `at` from 0 to 1, where the
        // tab's creation stands.
        if (c.registration.window_opened) {
            EXPECT_EQ(events[at++]["args"], json::array({window})) << c.what;
        }
        EXPECT_EQ(events[at]["args"][0]["id"], c.registration.tab_id) << c.what;
        EXPECT_EQ(events[at]["args"][0]["status"], "loading") << c.what;
        // json::array keeps the outer list an array, while the inner list of key and value pairs
        // becomes an object. The arguments are thus a list holding one object.
        EXPECT_EQ(events[at + 1]["args"], json::array({{{"tabId", c.registration.tab_id}, {"windowId", kWindowId}}}))
            << c.what;
        EXPECT_EQ(events[at + 2]["args"], json::array({kWindowId})) << c.what;
    }
}

TEST(TabEvents, AnUpdateTellsWhatChanged) {
    struct Case {
        const char* what;
        TabState before;
        TabInfo now;
        // nullopt means that no event is sent at all, not an event with an empty change.
        std::optional<json> change;
    };
    // Only fields that differ are reported. A starting load changes status and address together, a
    // redirect the address alone. A cleared title is a change too and is sent as an empty string,
    // so listeners can tell it from a title that stayed the same.
    const Case cases[] = {
        {"a load starts", {"about:blank", "", false}, tab(4, "http://s.test/a", "", true),
         json{{"status", "loading"}, {"url", "http://s.test/a"}}},
        {"a redirect", {"http://s.test/a", "", true}, tab(4, "http://s.test/b", "", true), json{{"url", "http://s.test/b"}}},
        {"the title", {"http://s.test/b", "", true}, tab(4, "http://s.test/b", "B", true), json{{"title", "B"}}},
        {"complete", {"http://s.test/b", "B", true}, tab(4, "http://s.test/b", "B", false), json{{"status", "complete"}}},
        {"a title cleared", {"http://s.test/b", "B", false}, tab(4, "http://s.test/b", "", false), json{{"title", ""}}},
        {"nothing new", {"http://s.test/b", "B", false}, tab(4, "http://s.test/b", "B", false), std::nullopt},
    };
    for (const Case& c : cases) {
        auto event = update_event(c.before, c.now);
        // Once both sides agree on whether there is an event, `*c.change` below is read only where
        // the row has one.
        ASSERT_EQ(event.has_value(), c.change.has_value()) << c.what;
        if (!event) continue;
        EXPECT_EQ((*event)["name"], "tabs.onUpdated") << c.what;
        EXPECT_EQ((*event)["args"][0], c.now.id) << c.what;
        EXPECT_EQ((*event)["args"][1], *c.change) << c.what;
        // The third argument is the whole tab as it is now, next to the bare difference in the
        // second.
        EXPECT_EQ((*event)["args"][2], tab_json(c.now)) << c.what;
    }
}

TEST(TabEvents, NavigationStepsOfTheMainFrame) {
    struct Case {
        const char* what;
        LoadStep step;
        // Says that this load had already failed before the step. It is not the step Failed
        // itself, whose row has false here. A Finished that follows a failure stays silent, so a
        // page that could not load is never reported as completed.
        bool failed;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"started", LoadStep::Started, false, {"webNavigation.onBeforeNavigate"}},
        {"redirected", LoadStep::Redirected, false, {}},
        {"committed", LoadStep::Committed, false, {"webNavigation.onCommitted"}},
        {"finished", LoadStep::Finished, false, {"webNavigation.onDOMContentLoaded", "webNavigation.onCompleted"}},
        {"finished after failing", LoadStep::Finished, true, {}},
        {"failed", LoadStep::Failed, false, {"webNavigation.onErrorOccurred"}},
        {"a title", LoadStep::TitleChanged, false, {}},
    };
    for (const Case& c : cases) {
        // Each row passes the error text, so the check on "error" below shows that it is left out
        // of every step but Failed.
        auto events = navigation_events({c.step, 7, "http://s.test/", "Could not connect", 1234.5, c.failed});
        EXPECT_EQ(names(events), c.names) << c.what;
        for (const json& e : events) {
            const json& d = e["args"][0];
            EXPECT_EQ(d["tabId"], 7) << c.what;
            EXPECT_EQ(d["url"], "http://s.test/") << c.what;
            // In the extension API frame 0 is the main frame, and a parent of -1 means that it has
            // none.
            EXPECT_EQ(d["frameId"], 0) << c.what;
            EXPECT_EQ(d["parentFrameId"], -1) << c.what;
            // The time is the one passed in, not read from a clock, so it can be compared exactly.
            EXPECT_EQ(d["timeStamp"], 1234.5) << c.what;
            EXPECT_EQ(d.contains("error"), c.step == LoadStep::Failed) << c.what;
            if (c.step == LoadStep::Failed) {
                EXPECT_EQ(d["error"], "Could not connect") << c.what;
            }
            // What extensions read of every commit (an array they take the length of).
            EXPECT_EQ(d.contains("transitionQualifiers"), c.step == LoadStep::Committed) << c.what;
            if (c.step == LoadStep::Committed) {
                EXPECT_EQ(d["transitionType"], "link");
                // json::array() is an empty list; a default json value would be null, which has no
                // length to take.
                EXPECT_EQ(d["transitionQualifiers"], json::array());
            }
        }
    }
}

}  // namespace
}  // namespace vyre::extensions
