#include "shell/ipc_message.h"

#include <gtest/gtest.h>

#include <string>

namespace vyre::shell {
namespace {

using nlohmann::json;

TEST(ReadArguments, RefusesWhatItCannotUseWithTheCommandsName) {
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const std::string deep_in_string = R"({"a": ")" + std::string(300, '[') + R"("})";
    struct Case {
        std::string text;
        const char* error;  // nullptr: read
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
        if (c.error) {
            ASSERT_FALSE(read) << c.text;
            EXPECT_EQ(read.error(), c.error) << c.text;
        } else {
            EXPECT_TRUE(read) << c.text << ": " << read.error();
        }
    }
}

TEST(ReadArguments, NullIsAnEmptyObjectAndLoneSurrogatesAreReplaced) {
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

}  // namespace
}  // namespace vyre::shell
