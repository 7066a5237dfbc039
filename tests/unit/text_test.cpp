// The shared text rules: trimming, ASCII case, reading UTF-8, percent escapes.
#include <gtest/gtest.h>

#include "base/text.h"

namespace vyre {
namespace {

TEST(Text, Trimming) {
    struct Case {
        std::string_view text, ascii, unicode;
    };
    std::vector<Case> cases{
        {"  a b \t\r\n", "a b", "a b"},
        {"\v\fx\f\v", "x", "x"},
        {"", "", ""},
        {" \t ", "", ""},
        {"\xC2\xA0x\xE3\x80\x80", "\xC2\xA0x\xE3\x80\x80", "x"},  // no-break and ideographic spaces
        {" \xFFx\xFF ", "\xFFx\xFF", "\xFFx\xFF"},                // stray bytes are no white space
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim_ascii(c.text), c.ascii) << c.text;
        EXPECT_EQ(trim_unicode(c.text), c.unicode) << c.text;
    }
}

TEST(Text, AsciiCase) {
    EXPECT_EQ(ascii_lower("Content-TYPE \xC3\x89"), "content-type \xC3\x89");  // only ASCII letters change
    EXPECT_TRUE(ascii_iequals("Location", "lOCATION"));
    EXPECT_FALSE(ascii_iequals("Location", "Locations"));
    EXPECT_FALSE(ascii_iequals("\xC3\x89", "\xC3\xA9"));
}

TEST(Text, PercentEscapes) {
    EXPECT_EQ(percent_decode("a%20b%2Fc%e9"), "a b/c\xE9");
    EXPECT_EQ(percent_decode("100%"), "100%");  // no escape, left as it is
    EXPECT_EQ(percent_decode("%4"), "%4");
    EXPECT_EQ(percent_decode("%zz%41"), "%zzA");
    EXPECT_EQ(percent_decode("%2541"), "%41");  // one pass
    EXPECT_EQ(percent_decode("a+b"), "a+b");
}

TEST(Text, Utf8CodePoints) {
    struct Case {
        std::string_view text;
        char32_t cp;
        std::size_t length;
    };
    std::vector<Case> cases{
        {"a", U'a', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x80\xAE", 0x202E, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC3", 0xFFFD, 1},          // cut short
        {"\xE2\x28\xA1", 0xFFFD, 1},  // not a continuation byte
        {"\x80", 0xFFFD, 1},          // a continuation byte alone
        {"\xFF", 0xFFFD, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_code_point_at(c.text, 0), std::pair(c.cp, c.length)) << c.text;
}

}  // namespace
}  // namespace vyre
