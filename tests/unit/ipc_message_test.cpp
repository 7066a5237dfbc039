/*
 * Checks the way of a page's message to a command, from raw argument text to a decision.
 * read_arguments turns the text into a JSON object within a byte and a depth limit, or gives an
 * error that names the command. decide_invocation first asks the access gate about window label,
 * origin and command, and reads the arguments after that. Its result carries the message's id in
 * both outcomes, so a refusal can be matched to its call.
 */
#include "shell/ipc_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/page_channel.h"

namespace vyre::shell {
namespace {

using nlohmann::json;

TEST(ReadArguments, RefusesWhatItCannotUseWithTheCommandsName) {
    // 300 levels against the 256 passed in the loop below. The brackets are closed, so the text is
    // valid JSON and depth is the sole reason to refuse it.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const std::string deep_in_string = R"({"a": ")" + std::string(300, '[') + R"("})";
    struct Case {
        std::string text;
        const char* error;  // nullptr: read
        // 1 << 20 is 1048576 bytes, far above the rows that keep it. The two rows with 64 test the
        // edge: 63 spaces and "{}" make 65 bytes and are refused, 62 spaces make 64 and are read.
        // Blanks count towards the size.
        std::size_t max_bytes = 1 << 20;
    } cases[] = {
        {"{bad json", "the arguments of set_zoom are no valid JSON"},
        {R"({"percent": )", "the arguments of set_zoom are no valid JSON"},
        {"", "the arguments of set_zoom are no valid JSON"},
        {"[150]", "the arguments of set_zoom are not an object"},
        {"7", "the arguments of set_zoom are not an object"},
        {deep, "the arguments of set_zoom are nested too deeply"},
        {std::string(63, ' ') + "{}", "the arguments of set_zoom are too large", 64},
        {std::string(62, ' ') + "{}", nullptr, 64},
        {deep_in_string, nullptr},  // brackets inside a string are text
        {R"({"a": "\"[[[[\\"})", nullptr},
    };
    for (const auto& c : cases) {
        auto read = read_arguments("set_zoom", c.text, c.max_bytes, 256);
        // Rows with an error must match it exactly; for the others it is enough that the text is
        // read.
        if (c.error) {
            ASSERT_FALSE(read) << c.text;
            EXPECT_EQ(read.error(), c.error) << c.text;
        } else {
            EXPECT_TRUE(read) << c.text << ": " << read.error();
        }
    }
}

TEST(ReadArguments, NullIsAnEmptyObjectAndLoneSurrogatesAreReplaced) {
    // A command called without arguments can thus look up its fields as in an object.
    EXPECT_EQ(*read_arguments("x", "null", 100, 8), json::object());
    struct Case {
        const char* text;
        const char* title;
    } cases[] = {
        {R"({"t": "Half \ud83d"})", "Half \xEF\xBF\xBD"},
        {R"({"t": "\ude00 tail"})", "\xEF\xBF\xBD tail"},
        {R"({"t": "\ud83d\ude00"})", "\xF0\x9F\x98\x80"},  // a whole pair stays itself
        {R"({"t": "\\ud83d"})", "\\ud83d"},                // an escaped backslash, not an escape
        {R"({"t": "\ud83d\ud83d\ude00"})", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        auto read = read_arguments("x", c.text, 1000, 8);
        ASSERT_TRUE(read) << c.text << ": " << read.error();
        EXPECT_EQ((*read)["t"], c.title) << c.text;
    }
}

// The bridge's reading of one message: the caller first, then the limits.
TEST(DecideInvocation, Table) {
    // A capability for remote pages alone, limited to one origin, two label patterns and two
    // commands. The refused rows below each leave one of these bounds or fail on frame or
    // arguments; "vyre-2" passes through the "vyre-*" pattern.
    Capability granted;
    granted.identifier = "test";
    granted.webviews = {"vyre", "vyre-*"};
    granted.local = false;
    granted.remote.urls = {"https://example.com/*"};
    granted.permissions = {"allow-set-zoom", "core:window:allow-close"};
    AccessControl gate;
    ASSERT_TRUE(gate.add(granted));

    // One level past the limit and properly closed, so that depth and not syntax is what fails.
    const std::string too_deep = std::string(channel::kMaxArgumentDepth + 1, '[') +
                                 std::string(channel::kMaxArgumentDepth + 1, ']');
    // With the two braces this is one byte over the limit, and just_fits is exactly at it; both
    // derive from the constant and follow when it changes.
    const std::string too_large = std::string(channel::kMaxArgumentBytes - 1, ' ') + "{}";
    const std::string just_fits = std::string(channel::kMaxArgumentBytes - 2, ' ') + "{}";
    const char* site = "https://example.com";
    struct Case {
        const char* name;
        // Empty stands for a message that could not be read; there is no id to answer to then, and
        // the decision carries 0.
        std::optional<InvokeMessage> message;
        std::string label;
        std::int64_t id;
        const char* error;  // nullptr: run with `args`
        json args = nullptr;
    } cases[] = {
        {"not the channel's type", std::nullopt, "vyre", 0, "malformed message"},
        {"granted", InvokeMessage{7, "set_zoom", R"({"percent": 150})", site, true}, "vyre", 7, nullptr,
         {{"percent", 150}}},
        {"null arguments", InvokeMessage{8, "plugin:window|close", "null", site, true}, "vyre-2", 8, nullptr,
         json::object()},
        {"a frame", InvokeMessage{9, "set_zoom", "{}", site, false}, "vyre", 9, "Command set_zoom not allowed"},
        {"label not covered", InvokeMessage{10, "set_zoom", "{}", site, true}, "other", 10,
         "Command set_zoom not allowed"},
        {"other origin", InvokeMessage{11, "set_zoom", "{}", "https://evil.com", true}, "vyre", 11,
         "Command set_zoom not allowed"},
        {"not granted", InvokeMessage{12, "quit_app", "{}", site, true}, "vyre", 12, "Command quit_app not allowed"},
        {"refused before its arguments", InvokeMessage{13, "quit_app", "{bad", site, true}, "vyre", 13,
         "Command quit_app not allowed"},
        {"bad arguments", InvokeMessage{14, "set_zoom", "{bad", site, true}, "vyre", 14,
         "the arguments of set_zoom are no valid JSON"},
        {"too deep", InvokeMessage{15, "set_zoom", too_deep, site, true}, "vyre", 15,
         "the arguments of set_zoom are nested too deeply"},
        {"too large", InvokeMessage{16, "set_zoom", too_large, site, true}, "vyre", 16,
         "the arguments of set_zoom are too large"},
        {"as large as allowed", InvokeMessage{17, "set_zoom", just_fits, site, true}, "vyre", 17, nullptr,
         json::object()},
    };
    // The row "refused before its arguments" has broken JSON and still gets the access error, so a
    // caller without the right learns nothing about its arguments.
    for (const auto& c : cases) {
        auto d = decide_invocation(c.message, c.label, gate);
        EXPECT_EQ(d.id, c.id) << c.name;
        if (c.error) {
            ASSERT_FALSE(d.invocation) << c.name;
            EXPECT_EQ(d.invocation.error(), c.error) << c.name;
        } else {
            ASSERT_TRUE(d.invocation) << c.name << ": " << d.invocation.error();
            // Rows with an error do not get here, and the one row without a message has an error,
            // so c.message holds a value.
            EXPECT_EQ(d.invocation->command, c.message->command) << c.name;
            EXPECT_EQ(d.invocation->args, c.args) << c.name;
        }
    }
}

}  // namespace
}  // namespace vyre::shell
