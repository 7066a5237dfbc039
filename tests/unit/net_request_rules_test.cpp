// declarativeNetRequest rules become content-blocker rules WebKit applies
// in the order the extension's priorities mean.
#include "app/extensions/net_request_rules.h"

#include <gtest/gtest.h>

#include <regex>

namespace vyre::extensions {
namespace {

using nlohmann::json;

// Converts a single rule and drops the list of skipped ones, so a skipped rule shows up as an
// empty result. The list is made with json::array because bare braces around one JSON value may
// copy it instead of wrapping it, depending on the compiler.
json convert_one(const json& rule) { return content_blocker_rules(json::array({rule})).rules; }

// Checks filters by what they match instead of by the expression they turn into: each is
// converted, and the resulting url-filter is run on an address with std::regex in WebKit's place.
TEST(NetRequestRules, UrlFiltersMatchTheAddressesTheyName) {
    struct Case {
        // "||" anchors at the start of a host or of one of its subdomains, a single "|" at the
        // start or end of the address, "*" stands for any run, and "^" for a separator or the end.
        // So "||ads.test^" takes cdn.ads.test:8080, where the colon is the separator, but neither
        // notads.test, which has no label starting there, nor ads.test.evil, where a dot follows.
        const char* filter;
        const char* url;
        bool matches;
    } cases[] = {
        {"||ads.test^", "https://ads.test/banner.png", true},
        {"||ads.test^", "http://cdn.ads.test:8080/x", true},
        {"||ads.test^", "https://notads.test/", false},
        {"||ads.test^", "https://ads.test.evil/", false},
        {"||ads.test", "https://ads.testing/", true},
        {"|https://a.test/", "https://a.test/page", true},
        {"|https://a.test/", "http://x.test/?u=https://a.test/", false},
        {"/track", "http://127.0.0.1:47801/tracker.gif", true},
        {"/track", "http://127.0.0.1:47801/trac", false},
        {"pixel.gif|", "http://a.test/pixel.gif", true},
        {"pixel.gif|", "http://a.test/pixel.gif?x=1", false},
        {"/ad*.png", "http://a.test/adverts/big.png", true},
        {"/ad*.png", "http://a.test/ad.jpg", false},
        {"a.b", "http://x.test/aXb", false},  // "." is itself
        {"count^", "http://a.test/count", true},  // a last "^" takes the end
        {"count^", "http://a.test/count?n=1", true},
        {"count^", "http://a.test/counter", false},
        {"/x?y=(1)", "http://a.test/x?y=(1)", true},
    };
    for (const Case& c : cases) {
        // One plain resource type keeps the result to a single rule; a block rule that names no
        // types becomes two.
        json rules = convert_one({{"id", 1}, {"action", {{"type", "block"}}}, {"condition", {{"urlFilter", c.filter}, {"resourceTypes", {"image"}}}}});
        // Has to stop the test here, since the next line reads the first rule.
        ASSERT_EQ(rules.size(), 1u) << c.filter;
        // Filters ignore case unless the rule asks otherwise, and std::regex has to be told so.
        std::regex re(rules[0]["trigger"]["url-filter"].get<std::string>(), std::regex::ECMAScript | std::regex::icase);
        // A search, not a full match: a filter without anchors may hit anywhere in the address.
        EXPECT_EQ(std::regex_search(std::string(c.url), re), c.matches)
            << c.filter << " as " << rules[0]["trigger"]["url-filter"] << " on " << c.url;
    }
}

// Compares the complete WebKit rules, so a trigger key too many fails as much as one too few.
// Frames get a rule of their own because WebKit calls both kinds "document" and tells them apart
// by load-context, which would otherwise limit the other types in the same trigger. Request
// domains become one rule each, with the host in the expression: "([^/]*\\.)?a\\.test[:/]" takes
// cdn.a.test but not xa.test, as whatever precedes the name must end in a dot. Initiator domains
// are put in lower case and get a "*" in front to include subdomains.
TEST(NetRequestRules, ConditionsAndActionsBecomeTriggersAndActions) {
    struct Case {
        const char* name;
        json rule;
        json expected;  // the WebKit rules
    } cases[] = {
        {"block: every type but the top document",
         {{"id", 1}, {"action", {{"type", "block"}}}, {"condition", {{"urlFilter", "/a"}}}},
         json::array({{{"trigger", {{"url-filter", "/a"},
                                    {"resource-type", {"fetch", "font", "image", "media", "other", "ping", "script",
                                                       "style-sheet", "websocket"}}}},
                       {"action", {{"type", "block"}}}},
                      {{"trigger", {{"url-filter", "/a"}, {"resource-type", {"document"}},
                                    {"load-context", {"child-frame"}}}},
                       {"action", {{"type", "block"}}}}})},
        {"frames apart, resource types mapped",
         {{"id", 2}, {"action", {{"type", "block"}}},
          {"condition", {{"urlFilter", "/a"}, {"resourceTypes", {"main_frame", "xmlhttprequest", "stylesheet"}}}}},
         json::array({{{"trigger", {{"url-filter", "/a"}, {"resource-type", {"fetch", "style-sheet"}}}},
                       {"action", {{"type", "block"}}}},
                      {{"trigger", {{"url-filter", "/a"}, {"resource-type", {"document"}}, {"load-context", {"top-frame"}}}},
                       {"action", {{"type", "block"}}}}})},
        {"allow, initiator domains, third party, case",
         {{"id", 3}, {"action", {{"type", "allow"}}},
          {"condition", {{"urlFilter", "/Ok"}, {"resourceTypes", {"image"}}, {"initiatorDomains", {"Site.test"}},
                         {"domainType", "thirdParty"}, {"isUrlFilterCaseSensitive", true}}}},
         json::array({{{"trigger", {{"url-filter", "/Ok"}, {"resource-type", {"image"}}, {"if-domain", {"*site.test"}},
                                    {"load-type", {"third-party"}}, {"url-filter-is-case-sensitive", true}}},
                       {"action", {{"type", "ignore-previous-rules"}}}}})},
        {"upgrade, excluded initiators, request domains one rule each",
         {{"id", 4}, {"action", {{"type", "upgradeScheme"}}},
          {"condition", {{"requestDomains", {"a.test", "b.test"}}, {"excludedInitiatorDomains", {"c.test"}},
                         {"resourceTypes", {"script"}}}}},
         json::array({{{"trigger", {{"url-filter", "^[^:]+://([^/]*\\.)?a\\.test[:/]"}, {"resource-type", {"script"}},
                                    {"unless-domain", {"*c.test"}}}},
                       {"action", {{"type", "make-https"}}}},
                      {{"trigger", {{"url-filter", "^[^:]+://([^/]*\\.)?b\\.test[:/]"}, {"resource-type", {"script"}},
                                    {"unless-domain", {"*c.test"}}}},
                       {"action", {{"type", "make-https"}}}}})},
        {"allowAllRequests for a top document",
         {{"id", 5}, {"action", {{"type", "allowAllRequests"}}},
          {"condition", {{"urlFilter", "|https://ok.test/"}, {"resourceTypes", {"main_frame"}}}}},
         json::array({{{"trigger", {{"url-filter", ".*"}, {"if-top-url", {"^https://ok\\.test/"}}}},
                       {"action", {{"type", "ignore-previous-rules"}}}}})},
        {"a regexFilter WebKit takes",
         {{"id", 6}, {"action", {{"type", "block"}}},
          {"condition", {{"regexFilter", "^https?://[a-z]+\\.test/ad[0-9]*$"}, {"resourceTypes", {"sub_frame"}}}}},
         json::array({{{"trigger", {{"url-filter", "^https?://[a-z]+\\.test/ad[0-9]*$"}, {"resource-type", {"document"}},
                                    {"load-context", {"child-frame"}}}},
                       {"action", {{"type", "block"}}}}})},
    };
    for (const Case& c : cases) {
        ContentBlockerRules out = content_blocker_rules(json::array({c.rule}));
        EXPECT_EQ(out.rules, c.expected) << c.name << "\n" << out.rules.dump(1);
        // Nothing may be skipped on the way either. The message reads the first reason only if
        // there is one, as it is built from a list that should be empty.
        EXPECT_TRUE(out.skipped.empty()) << c.name << ": " << (out.skipped.empty() ? "" : out.skipped[0].why);
    }
}

// One faulty rule must not cost the extension its other rules: each is left out with its id and a
// reason, and the good rule at the end still comes through.
TEST(NetRequestRules, RulesWebKitCannotExpressAreSkippedWithTheirIds) {
    // Shared by the cases whose fault lies elsewhere, so that the action is not the reason for
    // skipping them.
    json block = {{"type", "block"}};
    struct Case {
        json rule;
        const char* why;  // a part of the reason
    } cases[] = {
        {{{"id", 1}, {"action", {{"type", "redirect"}}}, {"condition", json::object()}}, "redirect"},
        {{{"id", 2}, {"action", {{"type", "modifyHeaders"}}}, {"condition", json::object()}}, "modifyHeaders"},
        {{{"id", 3}, {"action", block}, {"condition", {{"regexFilter", "a|b"}}}}, "alternation"},
        {{{"id", 4}, {"action", block}, {"condition", {{"regexFilter", "a{2}"}}}}, "counted"},
        {{{"id", 5}, {"action", block}, {"condition", {{"regexFilter", "\\d+"}}}}, "class escape"},
        {{{"id", 6}, {"action", block}, {"condition", {{"regexFilter", "(?:a)"}}}}, "special group"},
        {{{"id", 7}, {"action", block}, {"condition", {{"regexFilter", "a$b"}}}}, "$"},
        {{{"id", 8}, {"action", block}, {"condition", {{"urlFilter", "/é"}}}}, "ASCII"},
        {{{"id", 9}, {"action", block}, {"condition", {{"excludedRequestDomains", {"a.test"}}}}}, "excludedRequestDomains"},
        {{{"id", 10}, {"action", block}, {"condition", {{"resourceTypes", {"webtransport"}}}}}, "no resource type"},
        {{{"id", 11}, {"action", block},
          {"condition", {{"initiatorDomains", {"a.test"}}, {"excludedInitiatorDomains", {"b.test"}}}}}, "both"},
        {{{"id", 12}, {"action", block}, {"condition", {{"urlFilter", "||a.test"}, {"requestDomains", {"b.test"}}}}},
         "anchored"},
        {{{"id", 13}, {"action", {{"type", "allowAllRequests"}}}, {"condition", {{"resourceTypes", {"sub_frame"}}}}},
         "main_frame"},
        {{{"id", "x"}, {"action", block}}, "id"},
        {{{"id", 15}, {"action", block}, {"priority", 0}}, "priority"},
    };
    json rules = json::array();
    for (const Case& c : cases) rules.push_back(c.rule);
    // Comes last, after all the faulty rules, to show that the conversion does not stop at one of
    // them.
    rules.push_back({{"id", 99}, {"action", block}, {"condition", {{"urlFilter", "/kept"}, {"resourceTypes", {"image"}}}}});
    ContentBlockerRules out = content_blocker_rules(rules);
    // Must hold before the loop, which pairs the skipped rules with the cases by index; they are
    // reported in the order of the list.
    ASSERT_EQ(out.skipped.size(), std::size(cases)) << out.rules.dump(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The id comes back as it was given, even the text "x" that is itself the fault.
        EXPECT_EQ(out.skipped[i].id, cases[i].rule["id"]);
        // Only a part of the reason is compared, so its wording can change around the key word.
        EXPECT_NE(out.skipped[i].why.find(cases[i].why), std::string::npos) << cases[i].rule.dump() << ": " << out.skipped[i].why;
    }
    ASSERT_EQ(out.rules.size(), 1u);
    EXPECT_EQ(out.rules[0]["trigger"]["url-filter"], "/kept");
}

// WebKit lets ignore-previous-rules cancel the rules before it, so a later rule wins. Sorting by
// rising priority gives the higher one the last word, and within one priority an allow must follow
// the blocks it is to override.
TEST(NetRequestRules, HigherPriorityComesLaterAndAllowFollowsBlockAtOnePriority) {
    auto rule = [](int id, const char* type, int priority) {
        // The id is repeated in the filter, so the order can be read back from the result, which
        // carries no ids. With images alone each rule stays a single one.
        return json{{"id", id}, {"priority", priority}, {"action", {{"type", type}}},
                    {"condition", {{"urlFilter", "/r" + std::to_string(id)}, {"resourceTypes", {"image"}}}}};
    };
    json rules = {rule(1, "allow", 1), rule(2, "block", 1), rule(3, "block", 5), rule(4, "upgradeScheme", 1),
                  rule(5, "allow", 5), rule(6, "block", 2)};
    json out = content_blocker_rules(rules).rules;
    std::vector<std::string> order;
    for (const json& r : out) order.push_back(r["trigger"]["url-filter"]);
    // Priority 1 gives upgrade, block, allow: r4, r2, r1. Then comes r6 with priority 2, and last
    // r3 and r5 with 5, again block before allow.
    EXPECT_EQ(order, (std::vector<std::string>{"/r4", "/r2", "/r1", "/r6", "/r3", "/r5"}));
}

// Judges the list as a whole and returns one text, empty when there is no fault, where the
// conversion skips single rules. A rule without a condition is fine; an id of 0, an id used twice
// or a missing action is not.
TEST(NetRequestRules, RuleListFaults) {
    struct Case {
        json rules;
        const char* fault;  // empty: none
    } cases[] = {
        {json::array({{{"id", 1}, {"action", {{"type", "block"}}}}}), ""},
        {json::object(), "no list"},
        {json::array({{{"id", 0}, {"action", {{"type", "block"}}}}}), "positive integer id"},
        {json::array({{{"id", 2}, {"action", {{"type", "block"}}}}, {{"id", 2}, {"action", {{"type", "allow"}}}}}),
         "taken twice"},
        {json::array({{{"id", 3}}}), "no action"},
    };
    for (const Case& c : cases) {
        std::string fault = rule_list_fault(c.rules);
        // The else belongs to this if although neither branch has braces: the gtest macros are
        // written so that they do not capture it.
        if (!*c.fault) EXPECT_EQ(fault, "") << c.rules.dump();
        else EXPECT_NE(fault.find(c.fault), std::string::npos) << c.rules.dump() << ": " << fault;
    }
}

}  // namespace
}  // namespace vyre::extensions
