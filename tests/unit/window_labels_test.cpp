/*
 * Checks how window labels are sorted into kinds and that labels built from a number land in the
 * right one. The kinds overlap: a popup is also a further window but no app window, while "vyre"
 * is an app window but no further one.
 */
#include <gtest/gtest.h>

#include "app/window/window_labels.h"

namespace vyre::window {
namespace {

TEST(WindowLabels, KindsOfEveryLabel) {
    struct Case {
        const char* label;
        bool popup, further, app;
    };
    // "vyre" must be the whole label or be followed by "-", so "vyrex" belongs to no kind.
    const Case cases[] = {
        {"vyre", false, false, true},        {"vyre-1", false, true, true},  {"vyre-23", false, true, true},
        {"vyre-popup-2", true, true, false},  {"vyre-popup-", true, true, false}, {"other", false, false, false},
        {"", false, false, false},            {"vyrex", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(is_popup_label(c.label), c.popup);
        EXPECT_EQ(is_further_window_label(c.label), c.further);
        EXPECT_EQ(is_app_window_label(c.label), c.app);
    }
}

TEST(WindowLabels, NumberedLabelsAreOfTheirKind) {
    EXPECT_EQ(app_window_label(3), "vyre-3");
    EXPECT_EQ(popup_label(4), "vyre-popup-4");
    EXPECT_FALSE(is_popup_label(app_window_label(3)));
    EXPECT_TRUE(is_further_window_label(app_window_label(3)));
    EXPECT_TRUE(is_popup_label(popup_label(4)));
    EXPECT_FALSE(is_further_window_label(kMainWindowLabel));
}

}  // namespace
}  // namespace vyre::window
