#include "app/extensions/content_scripts.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fixtures.h"

namespace vyre::extensions {
namespace {

class ContentParts : public fixtures::TempDirTest {};

// What reaches the engine for each entry: the prelude and its script, with
// the address lists in the engine's form, or nothing at all.
TEST_F(ContentParts, AddressListsReachTheEngineOrTheEntryRunsNowhere) {
    std::ofstream(dir_ / "a.js") << "1;";
    struct Case {
        std::vector<std::string> matches, exclude;
        bool runs;
        std::vector<std::string> allow, block;
    } cases[] = {
        // Every address of its own, never WebKit's empty list: that takes
        // about:blank, about:srcdoc, blob: and data: frames too.
        {{"<all_urls>"}, {}, true, {"http://*/*", "https://*/*", "file:///*", "vyre://*/*"}, {}},
        {{"<all_urls>"}, {"*://a.test/*"}, true, {"http://*/*", "https://*/*", "file:///*", "vyre://*/*"},
         {"http://a.test/*", "https://a.test/*"}},
        {{"*://a.test/*"}, {"https://a.test/private/*"}, true, {"http://a.test/*", "https://a.test/*"},
         {"https://a.test/private/*"}},
        {{"https://a.test/*"}, {"*://*/*"}, true, {"https://a.test/*"}, {"http://*/*", "https://*/*"}},
        // An empty list and an exclusion of every address leave nothing to run
        // on; WebKit would read the empty list as every address.
        {{}, {}, false, {}, {}},
        {{"<all_urls>"}, {"<all_urls>"}, false, {}, {}},
        {{"https://a.test/*"}, {"https://b.test/*", "<all_urls>"}, false, {}, {}},
    };
    for (const Case& c : cases) {
        ContentScript entry;
        entry.matches = c.matches;
        entry.exclude_matches = c.exclude;
        entry.js = {"a.js"};
        auto parts = content_parts(dir_, {entry}, "w", "prelude;");
        ASSERT_TRUE(parts) << parts.error();
        SCOPED_TRACE(c.matches.empty() ? "(no matches)" : c.matches.front());
        if (!c.runs) {
            EXPECT_TRUE(parts->scripts.empty());
            continue;
        }
        ASSERT_EQ(parts->scripts.size(), 2u);
        EXPECT_EQ(parts->scripts[0].source, "prelude;");
        EXPECT_EQ(parts->scripts[1].source, "1;");
        for (const auto& script : parts->scripts) {
            EXPECT_EQ(script.allow, c.allow);
            EXPECT_EQ(script.block, c.block);
        }
    }
}

// Blank frames get a script only through its guarded copies, which the
// engine runs everywhere and which carry the lists to the guard; styles
// never reach them.
TEST_F(ContentParts, BlankFramesGetOnlyGuardedCopiesWhenAsked) {
    std::ofstream(dir_ / "a.js") << "marked();";
    std::ofstream(dir_ / "s.css") << "p {}";
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        ContentScript entry;
        entry.matches = {"https://a.test/*"};
        entry.exclude_matches = {"https://a.test/private/*"};
        entry.js = {"a.js"};
        entry.css = {"s.css"};
        entry.all_frames = true;
        entry.match_about_blank = asked;
        auto parts = content_parts(dir_, {entry}, "w", "prelude();");
        ASSERT_TRUE(parts) << parts.error();
        ASSERT_EQ(parts->styles.size(), 1u);
        EXPECT_EQ(parts->styles[0].allow, entry.matches);
        ASSERT_EQ(parts->scripts.size(), asked ? 4u : 2u);
        for (size_t i = 0; i < 2; ++i) EXPECT_EQ(parts->scripts[i].allow, entry.matches);
        if (!asked) continue;
        const char* sources[] = {"prelude();", "marked();"};
        for (size_t i = 2; i < 4; ++i) {
            const shell::UserScript& guarded = parts->scripts[i];
            EXPECT_TRUE(guarded.allow.empty());
            EXPECT_TRUE(guarded.block.empty());
            EXPECT_EQ(guarded.frames, shell::Frames::All);
            EXPECT_EQ(guarded.world, "w");
            shell::UserScript plain;
            plain.source = sources[i - 2];
            plain.allow = entry.matches;
            plain.block = entry.exclude_matches;
            EXPECT_EQ(guarded.source, blank_frame_source(plain, i == 2 ? "extension-api.js" : "a.js"));
        }
    }
}

}  // namespace
}  // namespace vyre::extensions
