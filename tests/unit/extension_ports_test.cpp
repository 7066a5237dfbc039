// Who a port reaches, and who hears when it closes.
#include <gtest/gtest.h>

#include "app/extensions/extension_ports.h"

namespace vyre::extensions {
namespace {

const PortEnd kTab{7, "extension-world"};
const PortEnd kBackground{1, ""};
const PortEnd kPopup{2, ""};
const PortEnd kSitesWorld{7, ""};  // the tab's page itself, no end of anything

using Notices = std::vector<PortNotice>;

// A port of `opener` offered to `offered`, each of which answers.
int opened(PortRegistry& ports, const PortEnd& opener, const std::vector<std::pair<PortEnd, bool>>& offered) {
    int port = ports.open(opener);
    std::vector<PortEnd> ends;
    for (const auto& [end, heard] : offered) ends.push_back(end);
    ports.offer(port, ends);
    for (const auto& [end, heard] : offered) ports.answered(port, end, heard);
    return port;
}

TEST(Ports, AnOpenerThatReachesNobodyHearsSoOnceEveryOfferIsAnswered) {
    struct Case {
        const char* what;
        std::vector<PortEnd> offered;
        std::vector<bool> heard;  // in the order offered
        Notices last_answer;
    };
    std::vector<Case> cases{
        {"no listener anywhere", {}, {}, {{1, kTab, true}}},
        {"one page, not listening", {kBackground}, {false}, {{1, kTab, true}}},
        {"two pages, neither listening", {kBackground, kPopup}, {false, false}, {{1, kTab, true}}},
        {"two pages, the second listening", {kBackground, kPopup}, {false, true}, {}},
        {"two pages, the first listening", {kBackground, kPopup}, {true, false}, {}},
    };
    for (const Case& c : cases) {
        PortRegistry ports;
        int port = ports.open(kTab);
        Notices notices = ports.offer(port, c.offered);
        for (std::size_t i = 0; i < c.offered.size(); ++i) {
            EXPECT_TRUE(notices.empty()) << c.what << ": told before every answer came";
            notices = ports.answered(port, c.offered[i], c.heard[i]);
        }
        EXPECT_EQ(notices, c.last_answer) << c.what;
        EXPECT_EQ(ports.has(port), c.last_answer.empty()) << c.what;
    }
}

TEST(Ports, MessagesGoToTheOtherSideOnly) {
    PortRegistry ports;
    int port = opened(ports, kTab, {{kBackground, true}, {kPopup, false}});
    EXPECT_EQ(ports.peers(port, kTab), std::vector<PortEnd>{kBackground});
    EXPECT_EQ(ports.peers(port, kBackground), std::vector<PortEnd>{kTab});
    // A world that did not take it, another world of the opener's view, a
    // port that is not there: no end.
    EXPECT_TRUE(ports.peers(port, kPopup).empty());
    EXPECT_TRUE(ports.peers(port, kSitesWorld).empty());
    EXPECT_TRUE(ports.peers(port + 1, kTab).empty());
}

TEST(Ports, WhoHearsAClose) {
    struct Case {
        const char* what;
        std::vector<PortEnd> leaving;  // one after another
        Notices heard;                 // all told, in order
        bool open_after;
    };
    // Opened by the tab, taken by the background and the popup.
    std::vector<Case> cases{
        {"the opener leaves: both listeners", {kTab}, {{1, kBackground, false}, {1, kPopup, false}}, false},
        {"one listener leaves: nobody yet", {kPopup}, {}, true},
        {"both listeners leave: the opener, once", {kPopup, kBackground}, {{1, kTab, false}}, false},
        {"a listener leaves twice: nobody", {kPopup, kPopup}, {}, true},
        {"no end of it leaves: nobody", {kSitesWorld}, {}, true},
        {"everyone leaves: each told at most once", {kBackground, kTab, kPopup}, {{1, kPopup, false}}, false},
    };
    for (const Case& c : cases) {
        PortRegistry ports;
        int port = opened(ports, kTab, {{kBackground, true}, {kPopup, true}});
        Notices heard;
        for (const PortEnd& end : c.leaving)
            for (PortNotice& n : ports.close(port, end)) heard.push_back(n);
        EXPECT_EQ(heard, c.heard) << c.what;
        EXPECT_EQ(ports.has(port), c.open_after) << c.what;
    }
}

TEST(Ports, AListenerThatDisconnectsWhileTakingThePortStillCountsAsHeard) {
    PortRegistry ports;
    int port = ports.open(kPopup);
    ports.offer(port, {kBackground});
    // Its onConnect listener disconnects before its answer arrives.
    EXPECT_TRUE(ports.close(port, kBackground).empty());
    EXPECT_EQ(ports.answered(port, kBackground, true), (Notices{{port, kPopup, false}}));
    EXPECT_FALSE(ports.has(port));
}

TEST(Ports, AGoneDocumentClosesEveryEndInItsView) {
    PortRegistry ports;
    int from_tab = opened(ports, kTab, {{kBackground, true}, {kPopup, true}});
    int from_popup = opened(ports, kPopup, {{kBackground, true}});
    int to_tab = opened(ports, kBackground, {{kTab, true}});

    // The popup closes: its own port ends for the background; the tab's
    // port still has the background.
    EXPECT_EQ(ports.close_view(kPopup.view), (Notices{{from_popup, kBackground, false}}));
    EXPECT_TRUE(ports.has(from_tab));
    EXPECT_EQ(ports.peers(from_tab, kTab), std::vector<PortEnd>{kBackground});
    // The tab navigates: the background hears of both its ports.
    EXPECT_EQ(ports.close_view(kTab.view), (Notices{{from_tab, kBackground, false}, {to_tab, kBackground, false}}));
    EXPECT_FALSE(ports.has(from_tab));
    EXPECT_FALSE(ports.has(to_tab));
    EXPECT_TRUE(ports.close_view(kTab.view).empty());
}

TEST(Ports, AnOfferStillUnansweredWhenItsViewGoesCountsAsNotHeard) {
    PortRegistry ports;
    int port = ports.open(kTab);
    ports.offer(port, {kBackground});
    EXPECT_TRUE(ports.close_view(kBackground.view).empty());
    EXPECT_EQ(ports.answered(port, kBackground, false), (Notices{{port, kTab, true}}));
}

}  // namespace
}  // namespace vyre::extensions
