// When the popover hides itself on losing the focus.
#include <gtest/gtest.h>

#include "lib/handlers.h"

namespace vyre {
namespace {

// The popover hides when it is known to be visible and nothing else holds it open. The two
// unreadable facts fall on opposite sides: unknown visibility keeps it, an unknown always-on-top
// state does not.
TEST(PopoverBlur, HidesOnlyWhenNothingElseHoldsTheUser) {
    struct Case {
        const char* name;
        // Filled by position: visible, always on top, another window showing, sheet, modal window.
        BlurFacts facts;
        bool hides;
    };
    const std::vector<Case> cases{
        {"shown, alone", {true, false, false, false, false}, true},
        {"always on top unreadable counts as not", {true, std::nullopt, false, false, false}, true},
        {"not visible", {false, false, false, false, false}, false},
        {"visibility unreadable", {std::nullopt, false, false, false, false}, false},
        {"another window shows", {true, false, true, false, false}, false},
        {"a sheet over it", {true, false, false, true, false}, false},
        {"a modal window", {true, false, false, false, true}, false},
        {"always on top", {true, true, false, false, false}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(popover_hides_on_blur(c.facts), c.hides) << c.name;
}

}  // namespace
}  // namespace vyre
