/*
 * Checks how a shortcut's text becomes an Accelerator and how often a shortcut may act. Text goes
 * through parse_accelerator, which yields either a combination that can be compared or a reason
 * worded for the user, and both outcomes are compared exactly. The gate is driven with computed
 * time points instead of the real clock, so no test waits. Its answers depend on the events
 * before, so they must be passed in time order.
 */
#include <gtest/gtest.h>

#include "lib/activation_shortcut.h"
#include "shell/accelerator.h"

namespace vyre {
namespace {

using shell::Accelerator;
using shell::parse_accelerator;

// The four flags share one type, so swapped arguments would compile; the order is control, shift,
// alt, super. The key is the name the parser settles on, not the text typed: "pageup" is expected
// as "Page_Up".
Accelerator keys(bool control, bool shift, bool alt, bool super, const char* key) {
    return Accelerator{control, shift, alt, super, key};
}

TEST(ShortcutText, ModifiersInAnyOrderAndCaseThenOneKey) {
    // Command counts as Control and Meta as Super. A '+' at the very start of the last part is the
    // key itself, so "CmdOrCtrl++" is Control with "plus".
    std::vector<std::pair<const char*, Accelerator>> cases{
        {"CmdOrCtrl+Shift+K", keys(true, true, false, false, "k")},
        {"shift+cmdorctrl+k", keys(true, true, false, false, "k")},
        {"SHIFT+CONTROL+K", keys(true, true, false, false, "k")},
        {"Alt+Super+Shift+Ctrl+Space", keys(true, true, true, true, "space")},
        {"Option+Command+F12", keys(true, false, true, false, "F12")},
        {"Meta+f1", keys(false, false, false, true, "F1")},
        {" Ctrl + Alt + 7 ", keys(true, false, true, false, "7")},
        {"CmdOrCtrl++", keys(true, false, false, false, "plus")},
        {"+", keys(false, false, false, false, "plus")},
        {"Ctrl+=", keys(true, false, false, false, "equal")},
        {"ctrl+pageup", keys(true, false, false, false, "Page_Up")},
        {"Shift+Backspace", keys(false, true, false, false, "BackSpace")},
        {"F24", keys(false, false, false, false, "F24")},
    };
    for (const auto& [text, expected] : cases) {
        auto parsed = parse_accelerator(text);
        // The assertion must come before the dereference below, because a refused text has no
        // Accelerator to read.
        ASSERT_TRUE(parsed) << text << ": " << parsed.error();
        EXPECT_EQ(*parsed, expected) << text;
    }
}

TEST(ShortcutText, RefusedWithAReason) {
    // The plus sign is both separator and key: "Ctrl+" lacks a key, and "++" has an empty part
    // before its final plus. Function keys run from F1 to F24, so F0 and F25 are unknown.
    std::vector<std::pair<const char*, const char*>> cases{
        {"", "no key given"},
        {"   ", "no key given"},
        {"Ctrl+Shift", "no key after the modifiers"},
        {"Ctrl+", "no key after the last '+'"},
        {"Ctrl++K", "an empty part between two '+'"},
        {"++", "an empty part between two '+'"},
        {"Hyper+K", "'Hyper' is not a modifier (Ctrl, Shift, Alt, Super)"},
        {"K+L", "'K' is not a modifier (Ctrl, Shift, Alt, Super)"},
        {"Ctrl+Control+K", "the modifier 'Control' is given twice"},
        {"Ctrl+NoSuchKey", "unknown key 'NoSuchKey'"},
        {"Ctrl+F25", "unknown key 'F25'"},
        {"Ctrl+F0", "unknown key 'F0'"},
        {"Ctrl+é", "unknown key 'é'"},
    };
    for (const auto& [text, reason] : cases) {
        auto parsed = parse_accelerator(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error(), reason) << text;
    }
}

TEST(ShortcutText, TwoTextsOfOneCombinationAreEqual) {
    EXPECT_EQ(*parse_accelerator("Ctrl+Shift+K"), *parse_accelerator("shift+CmdOrCtrl+k"));
    EXPECT_NE(*parse_accelerator("Ctrl+Shift+K"), *parse_accelerator("Ctrl+K"));
}

TEST(ShortcutGate, ActsOnceIn300Milliseconds) {
    using namespace std::chrono;
    using Clock = ShortcutGate::Clock;
    struct Case {
        const char* name;
        std::vector<int> events;  // ms after the binding
        // One answer per entry of events, matched by index, so both lists need the same length.
        std::vector<bool> act;
    };
    // Binding opens the first window: an event 299 ms later is ignored, one at 300 acts. Only
    // accepted events open a new one. After 1000, those at 1200 and 1250 are ignored, and 1300
    // acts because it is 300 ms after 1000; counting from 1250 would refuse it.
    std::vector<Case> cases{
        {"right after binding", {0, 299}, {false, false}},
        {"press and release", {1000, 1080}, {true, false}},
        {"exactly 300 ms later", {300, 600}, {true, true}},
        {"held long: acts again", {1000, 1299, 1301}, {true, false, true}},
        {"ignored events do not move the window", {1000, 1200, 1250, 1300}, {true, false, false, true}},
    };
    for (const auto& c : cases) {
        auto bound = Clock::time_point{} + hours(1);
        ShortcutGate gate(bound);
        for (size_t i = 0; i < c.events.size(); ++i)
            EXPECT_EQ(gate.pass(bound + milliseconds(c.events[i])), c.act[i]) << c.name << ", event " << i;
    }
}

}  // namespace
}  // namespace vyre
