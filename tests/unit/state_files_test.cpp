// The small files read back at start: title-bar colour, last address, window state.
#include <gtest/gtest.h>

#include "app/window/state_files.h"
#include "shell/monitors.h"
#include "shell/plugins.h"

namespace vyre {
namespace {

// Feeds good and damaged text to the readers of small saved files, then checks how window state is
// merged and placed on the monitors. A colour or an address is taken whole or not at all. Window
// state is more lenient: a damaged field is dropped and the rest of the record kept, while text of
// the wrong shape gives an empty map. Merging and placing work on plain values, so no window is
// opened.
TEST(TitleBarColor, Parse) {
    struct Case {
        const char* text;
        std::optional<shell::Rgb> expected;
    };
    // Exactly three whole numbers from 0 to 255. White space around a number and a single plus
    // sign are accepted, while hex, fractions and inner blanks are not. The twenty-digit number
    // must fail instead of wrapping round to something in range.
    std::vector<Case> cases{
        {"12,34,56", shell::Rgb{12, 34, 56}},
        {"  255 , 0 ,128 \n", shell::Rgb{255, 0, 128}},
        {"0,0,0", shell::Rgb{0, 0, 0}},
        {"+12, +0,+255", shell::Rgb{12, 0, 255}},
        {"++1,0,0", std::nullopt},
        {"0x10,0,0", std::nullopt},
        {"1 2,3,4", std::nullopt},
        {"256,0,0", std::nullopt},
        {"-1,0,0", std::nullopt},
        {"1,2", std::nullopt},
        {"1,2,3,4", std::nullopt},
        {"a,b,c", std::nullopt},
        {"1.5,2,3", std::nullopt},
        {"", std::nullopt},
        {"1,,3", std::nullopt},
        {"99999999999999999999,1,1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(window::parse_title_bar_color(c.text), c.expected) << c.text;
}

TEST(LastUrl, Parse) {
    struct Case {
        const char* text;
        const char* expected;  // nullptr: ignored
    };
    std::vector<Case> cases{
        {"https://example.com/inbox", "https://example.com/inbox"},
        {"https://example.com/inbox\n", "https://example.com/inbox"},
        {"  http://127.0.0.1:8080/a?b=c#d  ", "http://127.0.0.1:8080/a?b=c#d"},
        {"HTTPS://Example.COM", "https://example.com/"},
        {"file:///etc/passwd", nullptr},
        {"about:blank", nullptr},
        {"not an address", nullptr},
        {"", nullptr},
        {"/relative/path", nullptr},
    };
    for (const auto& c : cases) {
        auto url = window::parse_last_url(c.text);
        // "(none)" stands in for a failed parse, so the row fails with a readable message instead
        // of reading an empty optional.
        if (c.expected)
            EXPECT_EQ(url ? url->text() : "(none)", c.expected) << c.text;
        else
            EXPECT_FALSE(url) << c.text;
    }
}

TEST(WindowStateFile, RoundTripAndCorruption) {
    shell::WindowStates states;
    states["vyre"] = {10, 20, 900, 600, false, true, true, false, true, true};
    // Going out and back checks that writer and reader agree, without fixing the format of the
    // text.
    auto back = shell::parse_window_states(shell::serialize_window_states(states));
    // Checked first because operator[] on a map adds a default record for a missing key.
    ASSERT_EQ(back.count("vyre"), 1u);
    EXPECT_EQ(back["vyre"].x, 10);
    EXPECT_EQ(back["vyre"].width, 900);
    EXPECT_TRUE(back["vyre"].has_position);

    // Besides broken JSON these include valid JSON of the wrong shape: a list, null, and a label
    // whose value is not an object.
    for (const char* bad : {"", "{", "[]", "null", "{\"vyre\": 5}", "\x01\x02"})
        EXPECT_TRUE(shell::parse_window_states(bad).empty()) << bad;
    // Size and position each need both halves: the good height does not save the size from the
    // textual width, nor the good y the position from an x far beyond any int. A maximized of 1 is
    // not a boolean and reads as false.
    auto partial = shell::parse_window_states(
        R"({"vyre": {"width": "wide", "height": 600, "x": 1e300, "y": 2, "maximized": 1}})");
    ASSERT_EQ(partial.count("vyre"), 1u);
    EXPECT_FALSE(partial["vyre"].has_size);
    EXPECT_FALSE(partial["vyre"].has_position);
    EXPECT_FALSE(partial["vyre"].maximized);

    // Numbers past the signed 64-bit range are out of range too, not read
    // as their wrapped value (-1 here).
    auto huge = shell::parse_window_states(R"({"vyre": {"x": 18446744073709551615, "y": 2}})");
    ASSERT_EQ(huge.count("vyre"), 1u);
    EXPECT_FALSE(huge["vyre"].has_position) << huge["vyre"].x;
}

TEST(WindowStateFile, MergeTakesOnlyTheFlaggedFields) {
    using namespace shell::state_flags;
    // The two records differ in every field but the last two, so each check below can tell which
    // one a value came from.
    shell::WindowStateRecord saved{1, 2, 300, 400, false, false, true, false, true, true};
    shell::WindowStateRecord now{50, 60, 700, 800, true, true, false, true, true, true};
    auto merged = saved;
    shell::merge_window_state(merged, now, kFullscreen);
    EXPECT_EQ(merged.width, 300);
    EXPECT_EQ(merged.x, 1);
    EXPECT_TRUE(merged.fullscreen);
    EXPECT_FALSE(merged.maximized);
    // merge_window_state changes its first argument in place. Without this reset, fullscreen would
    // still be true from the first merge.
    merged = saved;
    shell::merge_window_state(merged, now, kSize | kPosition | kMaximized | kDecorations);
    EXPECT_EQ(merged.width, 700);
    EXPECT_EQ(merged.x, 50);
    EXPECT_TRUE(merged.maximized);
    // A flagged field is copied even when the new value is false.
    EXPECT_FALSE(merged.decorated);
    EXPECT_FALSE(merged.visible);  // never visibility with these flags
    EXPECT_FALSE(merged.fullscreen);
}

TEST(Monitors, GeometryOffEveryMonitorComesBack) {
    // The second rectangle of the first monitor leaves out a strip 32 high at the top: 1080 - 32 =
    // 1048. Windows that are moved back land inside this smaller one.
    std::vector<shell::Monitor> monitors{{{0, 0, 1920, 1080}, {0, 32, 1920, 1048}, 1},
                                         {{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, 1}};
    struct Case {
        shell::Geometry in, out;
    };
    // The far-away window is pushed against the lower right corner: x = 1920 - 800 = 1120, y = 32
    // + 1048 - 600 = 480. The window at -9000 ends at -9000 + 6000 = -3000, still left of every
    // monitor, so it is moved and cut to 1920 by 1048. An oversized window that can be reached
    // keeps its size.
    std::vector<Case> cases{
        {{100, 100, 800, 600}, {100, 100, 800, 600}},        // on the first
        {{2000, 100, 800, 600}, {2000, 100, 800, 600}},      // on the second
        {{5000, 5000, 800, 600}, {1120, 480, 800, 600}},     // far away: onto the first
        {{-3000, -3000, 800, 600}, {0, 32, 800, 600}},
        {{100, 100, 4000, 3000}, {100, 100, 4000, 3000}},    // oversized but reachable
        {{-9000, 100, 6000, 3000}, {0, 32, 1920, 1048}},     // unreachable and oversized: shrunk
    };
    for (const auto& c : cases) {
        auto g = shell::keep_on_monitors(c.in, monitors);
        EXPECT_EQ(std::tie(g.x, g.y, g.width, g.height), std::tie(c.out.x, c.out.y, c.out.width, c.out.height))
            << c.in.x << "," << c.in.y;
    }
    // With no monitors known there is nothing to fit the window to, so it stays where it is.
    shell::Geometry lone{5, 5, 10, 10};
    EXPECT_EQ(shell::keep_on_monitors(lone, {}).x, 5);
}

}  // namespace
}  // namespace vyre
