/*
 * Checks that read_injection turns an extension call's name and JSON arguments into one request,
 * or into an error text. The tabs calls carry an optional "tabId" beside "details", while the
 * scripting calls wrap their fields in "injection" and name the tab in "target". One table
 * compares accepted requests field by field, the other compares refusals word for word. The rows
 * are written as JSON text and parsed just before the call, so they share no state and can be
 * added or reordered freely.
 */
#include "app/extensions/injection.h"

#include <gtest/gtest.h>

namespace vyre::extensions {
namespace {

using nlohmann::json;

// Both forms of the call, read into one request; the fields that differ.
TEST(Injection, BothFormsReadIntoOneRequest) {
    // "style" and "remove" follow from the call's name: both are false for executeScript,
    // insertCSS sets the first and removeCSS sets both. "targeted" is true in the scripting rows
    // and false in the tabs rows, even where a tabs call names its tab, as the row with tab 4
    // does.
    struct Case {
        const char* api;
        const char* args;
        // Empty when the tabs call names no tab; a null "tabId" and a missing one read the same.
        std::optional<int> tab;
        // Six flags in a row are told apart by position alone, so a value added or dropped in a
        // row shifts the ones after it.
        bool style, remove, targeted, all_frames, main_world, user_origin;
        // Holds "code" of the tabs calls and "css" of the scripting calls alike; it stays empty
        // when files are named.
        std::string code;
        // A single "file" becomes a list of one, kept as written: "/a.js" does not lose its slash.
        std::vector<std::string> files;
        std::string func;
        // Without "args" the request holds an empty array, not null.
        json call_args;
    } cases[] = {
        {"tabs.executeScript", R"({"tabId": null, "details": {"code": "1"}})", {}, false, false, false, false, false,
         false, "1", {}, "", json::array()},
        {"tabs.executeScript", R"({"tabId": 4, "details": {"file": "/a.js", "allFrames": true, "frameId": 0}})", 4,
         false, false, false, true, false, false, "", {"/a.js"}, "", json::array()},
        {"tabs.insertCSS", R"({"details": {"code": "p{}", "cssOrigin": "user"}})", {}, true, false, false, false,
         false, true, "p{}", {}, "", json::array()},
        {"tabs.removeCSS", R"({"tabId": 2, "details": {"file": "a.css"}})", 2, true, true, false, false, false, false,
         "", {"a.css"}, "", json::array()},
        {"scripting.executeScript",
         R"({"injection": {"target": {"tabId": 3, "frameIds": [0]}, "func": "(a) => a", "args": [1, "b"]}})", 3,
         false, false, true, false, false, false, "", {}, "(a) => a", json::array({1, "b"})},
        {"scripting.executeScript",
         R"({"injection": {"target": {"tabId": 3, "allFrames": true}, "files": ["a.js", "b.js"], "world": "MAIN"}})",
         3, false, false, true, true, true, false, "", {"a.js", "b.js"}, "", json::array()},
        {"scripting.insertCSS", R"({"injection": {"target": {"tabId": 1}, "css": "p{}", "origin": "USER"}})", 1, true,
         false, true, false, false, true, "p{}", {}, "", json::array()},
        {"scripting.removeCSS", R"({"injection": {"target": {"tabId": 1}, "files": ["a.css"]}})", 1, true, true, true,
         false, false, false, "", {"a.css"}, "", json::array()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.api) + " " + c.args);
        auto in = read_injection(c.api, json::parse(c.args));
        // Ends the test with the refusal's text before the request is read through the result.
        ASSERT_TRUE(in) << in.error();
        EXPECT_EQ(in->tab_id, c.tab);
        EXPECT_EQ(in->style, c.style);
        EXPECT_EQ(in->remove, c.remove);
        EXPECT_EQ(in->targeted, c.targeted);
        EXPECT_EQ(in->all_frames, c.all_frames);
        EXPECT_EQ(in->main_world, c.main_world);
        EXPECT_EQ(in->user_origin, c.user_origin);
        EXPECT_EQ(in->code, c.code);
        EXPECT_EQ(in->files, c.files);
        EXPECT_EQ(in->func, c.func);
        EXPECT_EQ(in->args, c.call_args);
    }
}

// What browsers refuse, refused with their words where they have them.
TEST(Injection, MalformedRequestsAreRefused) {
    // Frame 0 is the one frame a call may name: frameIds [0] is read in the table above, while [0,
    // 9] is refused with 9 in the message. An empty "files" list counts as given but useless, so
    // its message differs from that of a call with neither "css" nor "files". Naming frame 0
    // together with allFrames is refused as well.
    struct Case {
        const char* api;
        const char* args;
        // Compared as a whole, so a changed quote or full stop fails the row.
        const char* error;
    } cases[] = {
        {"tabs.executeScript", R"({"details": {"code": "1", "file": "a.js"}})",
         "Code and file should not be specified at the same time in the second argument."},
        {"tabs.insertCSS", R"({"details": {}})", "No source code or file specified."},
        {"tabs.executeScript", R"({"tabId": 1})", "The details of the call are missing"},
        {"tabs.executeScript", R"({"tabId": "1", "details": {"code": "1"}})", "The tab id must be an integer"},
        {"tabs.executeScript", R"({"details": {"code": "1", "frameId": 5}})", "No frame with id 5."},
        {"tabs.insertCSS", R"({"details": {"code": "p{}", "cssOrigin": "page"}})", "Invalid cssOrigin: \"page\""},
        {"scripting.executeScript", R"({"injection": {"func": "() => 1"}})", "The target must name a tab by its tabId"},
        {"scripting.executeScript", R"({"injection": {"target": {"tabId": 2}}})",
         "Exactly one of 'func' and 'files' must be specified."},
        {"scripting.executeScript", R"({"injection": {"target": {"tabId": 2}, "func": "f", "files": ["a.js"]}})",
         "Exactly one of 'func' and 'files' must be specified."},
        {"scripting.executeScript", R"({"injection": {"target": {"tabId": 2}, "files": ["a.js"], "args": [1]}})",
         "'args' may only be specified with 'func'."},
        {"scripting.executeScript", R"({"injection": {"target": {"tabId": 2}, "func": "f", "world": "PAGE"}})",
         "Invalid world: \"PAGE\""},
        {"scripting.executeScript", R"({"injection": {"target": {"tabId": 2, "frameIds": [0, 9]}, "func": "f"}})",
         "No frame with id 9 in tab 2."},
        {"scripting.executeScript",
         R"({"injection": {"target": {"tabId": 2, "frameIds": [0], "allFrames": true}, "func": "f"}})",
         "Cannot specify both 'allFrames' and 'frameIds'."},
        {"scripting.insertCSS", R"({"injection": {"target": {"tabId": 2}, "files": []}})",
         "'files' must name at least one file"},
        {"scripting.insertCSS", R"({"injection": {"target": {"tabId": 2}}})",
         "Exactly one of 'css' and 'files' must be specified."},
        {"scripting.registerContentScripts", R"({})", "Not a call that injects: scripting.registerContentScripts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.api) + " " + c.args);
        auto in = read_injection(c.api, json::parse(c.args));
        ASSERT_FALSE(in);
        EXPECT_EQ(in.error(), c.error);
    }
}

}  // namespace
}  // namespace vyre::extensions
