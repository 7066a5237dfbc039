// Start-up flags, the window-state choice and the reload limiter.
#include <gtest/gtest.h>

#include "app/recovery/crash_reload.h"
#include "lib/flags.h"

namespace vyre {
namespace {

// Checks the decisions taken from the configuration at start, and the limit on reloads after a
// crash. Rows of the flags table each take a fresh one-window configuration from here, change it,
// and compare everything startup_flags derives from it. The window-state tests then check which
// state is restored for a window and which window labels may have saved state at all. The limiter
// test feeds made-up times of death, so it never waits.
config::VyreConfig one_window() {
    config::VyreConfig c;
    c.windows.emplace_back();
    c.windows[0].url = "https://example.com/";
    c.windows[0].url_type = "web";
    return c;
}

TEST(StartupFlags, Table) {
    struct Case {
        const char* name;
        std::function<void(config::VyreConfig&)> change;
        // Filled by position, in the order the comparison below lists the fields: popover, tray,
        // new windows, find, full screen, start hidden, close hides, restore.
        StartupFlags expected;
    };
    // The spelled-out return type makes this a reference; with a deduced one the rows would change
    // a copy of the window and the configuration would stay at its defaults.
    auto w = [](config::VyreConfig& c) -> config::WindowConfig& { return c.windows[0]; };
    std::vector<Case> cases{
        {"defaults", [](auto&) {}, {false, false, false, false, false, false, false, true}},
        {"linux tray", [](auto& c) { c.system_tray.linux_ = true; },
         {false, true, false, false, false, false, false, true}},
        {"mac tray is not ours", [](auto& c) { c.system_tray.macos = true; },
         {false, false, false, false, false, false, false, true}},
        {"popover", [&](auto& c) { w(c).popover = true; }, {true, true, false, false, false, false, true, true}},
        {"multi window", [](auto& c) { c.multi_window = true; },
         {false, false, true, false, false, false, false, true}},
        {"multi window in popover mode",
         [&](auto& c) {
             // Popover mode wins: the result is the same as for popover alone, with new windows
             // off although multi_window is set.
             c.multi_window = true;
             w(c).popover = true;
         },
         {true, true, false, false, false, false, true, true}},
        {"full screen", [&](auto& c) { w(c).fullscreen = true; },
         {false, false, false, false, true, false, false, true}},
        {"start to tray without a tray still shows", [&](auto& c) { w(c).start_to_tray = true; },
         {false, false, false, false, false, false, false, true}},
        {"start to tray with a tray",
         [&](auto& c) {
             // Both settings are needed. start_to_tray alone leaves start_hidden false, as the row
             // before shows, since a window hidden without a tray would have nothing to bring it
             // back.
             w(c).start_to_tray = true;
             c.system_tray.linux_ = true;
         },
         {false, true, false, false, false, true, false, true}},
        {"hide on close", [&](auto& c) { w(c).hide_on_close = true; },
         {false, false, false, false, false, false, true, true}},
        {"find", [&](auto& c) { w(c).enable_find = true; }, {false, false, false, true, false, false, false, true}},
        {"incognito restores nothing", [&](auto& c) { w(c).incognito = true; },
         {false, false, false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        // A new configuration for each row keeps one row's change out of the next.
        auto cfg = one_window();
        c.change(cfg);
        StartupFlags f = startup_flags(cfg);
        const StartupFlags& e = c.expected;
        EXPECT_EQ(std::tie(f.popover_mode, f.tray_enabled, f.new_window_enabled, f.find_enabled,
                           f.fullscreen_window, f.start_hidden, f.close_hides, f.restore_flag),
                  std::tie(e.popover_mode, e.tray_enabled, e.new_window_enabled, e.find_enabled,
                           e.fullscreen_window, e.start_hidden, e.close_hides, e.restore_flag))
            << c.name;
    }
}

// The flags are a bit set: 23 is 16 + 4 + 2 + 1, so 8 and 32 are left out by default.
TEST(WindowStateFlags, Table) {
    config::WindowConfig w;
    EXPECT_EQ(window_state_flags(w), 23u);
    w.fullscreen = true;
    // Full screen replaces the default set instead of adding to it, which would give 55.
    EXPECT_EQ(window_state_flags(w), 32u);
    // fullscreen is still set from above, so this also shows that popover takes precedence.
    w.popover = true;
    EXPECT_EQ(window_state_flags(w), 1u);
}

// The main label "vyre" passes either way; numbered ones pass only when new windows are enabled.
// The number must be written as a counter would print it, without leading zeros, and fit 32
// unsigned bits, whose largest value is 4294967295.
TEST(WindowStateFilter, OnlyLabelsThatCanComeBack) {
    struct Case {
        const char* label;
        bool with_new_windows, without;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"vyre", true, true},
             {"vyre-1", true, false},
             {"vyre-4294967295", true, false},
             {"vyre-4294967296", false, false},  // past the counter
             {"vyre-01", false, false},
             {"vyre-", false, false},
             {"vyre-x", false, false},
             {"vyre-popup-1", false, false},
             {"vyre-popup-", false, false},
             {"", false, false},
             {"other", false, false},
         }) {
        EXPECT_EQ(window_state_filter(c.label, true), c.with_new_windows) << c.label;
        EXPECT_EQ(window_state_filter(c.label, false), c.without) << c.label;
    }
}

// Two reloads are allowed within a minute. In the second row the death at 61 passes because the
// one at 0 is over 60 seconds old. In the third, 59 is refused and 60.5 allowed: only 10 still
// counts then, so a refused death is not remembered, or 10 and 59 would have used up both.
TEST(CrashReload, Limiter) {
    using namespace std::chrono;
    struct Case {
        std::vector<double> deaths;  // seconds
        std::vector<bool> reloads;
    };
    std::vector<Case> cases{
        {{0, 1, 2}, {true, true, false}},
        {{0, 10, 61}, {true, true, true}},
        {{0, 10, 59, 60.5}, {true, true, false, true}},
    };
    for (const auto& c : cases) {
        // The limiter remembers earlier deaths, so each row needs its own.
        recovery::CrashReloadLimiter limiter;
        // An hour past the clock's zero point, so that looking back a minute from the first death
        // stays above zero.
        auto start = recovery::CrashReloadLimiter::Clock::time_point{} + hours(1);
        for (size_t i = 0; i < c.deaths.size(); ++i) {
            // A duration in fractional seconds does not convert to whole nanoseconds by itself,
            // hence the cast; 60.5 becomes 60500000000.
            auto at = start + duration_cast<nanoseconds>(duration<double>(c.deaths[i]));
            EXPECT_EQ(limiter.allow(at), c.reloads[i]) << "death at " << c.deaths[i];
        }
    }
}

}  // namespace
}  // namespace vyre
