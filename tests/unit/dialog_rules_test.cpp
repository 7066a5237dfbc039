// Whose a page's dialog says it is, and when a run of them offers a way out.
#include <gtest/gtest.h>

#include "app/window/dialog_rules.h"

namespace vyre::window {
namespace {

using Kind = DialogAsker::Kind;

// A frame is matched by origin against the whole site list, so the path and query of a site
// address play no part. Letter case and an explicit default port make no difference, while another
// scheme, another port, a parent domain or a longer host that merely starts with the site's name
// does.
TEST(DialogRules, OnlyTheSitesOwnFramesGoUnnamed) {
    std::vector<Url> site{*Url::parse("https://app.example.com/start?x=1"), *Url::parse("vyre-app://localhost/i.html")};
    struct Case {
        std::optional<std::string> frame;
        Kind kind;
        // Filled for Kind::Other alone. Site needs no name, and Unknown has no usable origin to
        // show.
        std::string origin;
    } cases[] = {
        {"https://app.example.com", Kind::Site, ""},
        {"https://APP.example.com:443", Kind::Site, ""},
        {"vyre-app://localhost", Kind::Site, ""},
        {"https://example.com", Kind::Other, "https://example.com"},
        {"http://app.example.com", Kind::Other, "http://app.example.com"},
        {"https://app.example.com:8443", Kind::Other, "https://app.example.com:8443"},
        {"https://app.example.com.evil.test", Kind::Other, "https://app.example.com.evil.test"},
        {"null", Kind::Unknown, ""},
        {"", Kind::Unknown, ""},
        {std::nullopt, Kind::Unknown, ""},
        {"not an origin", Kind::Unknown, ""},
        {"data:text/html,hi", Kind::Unknown, ""},
    };
    for (const Case& c : cases) {
        DialogAsker a = dialog_asker(site, c.frame);
        EXPECT_EQ(a.kind, c.kind) << c.frame.value_or("(none)");
        EXPECT_EQ(a.origin, c.origin) << c.frame.value_or("(none)");
    }
    EXPECT_EQ(dialog_asker({}, "https://app.example.com").kind, Kind::Other) << "no site: every frame is named";
}

// Times in ms: when each dialog begins, and how long the user takes.
TEST(DialogRules, AQuickRunOffersTheStopFromItsThirdDialog) {
    // The gap runs from the answer to one dialog to the start of the next, so reading time does
    // not count: in "a loop" the first dialog stays open for 5000 ms, yet the second follows it by
    // 1 ms. A gap of exactly kQuickGapMs continues the run; one more millisecond starts the count
    // again at one.
    struct Step {
        std::int64_t begins;
        std::int64_t answered;
        bool offers;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"a loop", {{0, 5000, false}, {5001, 9000, false}, {9002, 9100, true}, {9100, 9200, true}}},
        {"slow pages", {{0, 10, false}, {2000, 2010, false}, {4000, 4010, false}}},
        {"a pause ends the run", {{0, 1, false}, {2, 3, false}, {3000, 3001, false}, {3002, 3003, false},
                                  {3004, 3005, true}}},
        {"just within the gap", {{0, 0, false}, {kQuickGapMs, kQuickGapMs, false}, {2 * kQuickGapMs, 0, true}}},
        {"just past it", {{0, 0, false}, {kQuickGapMs + 1, kQuickGapMs + 1, false}, {3 * kQuickGapMs, 0, false}}},
    };
    for (const Case& c : cases) {
        DialogRun run;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // The run is a value that each call returns anew, and the offer is read while the
            // dialog is open, between its start and its answer.
            run = dialog_begun(run, c.steps[i].begins);
            EXPECT_EQ(offers_stop(run), c.steps[i].offers) << c.name << ", dialog " << i + 1;
            run = dialog_answered(run, c.steps[i].answered);
        }
    }
}

}  // namespace
}  // namespace vyre::window
