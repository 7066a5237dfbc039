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
        {{"<all_urls>"}, {}, true, {}, {}},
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

}  // namespace
}  // namespace vyre::extensions
