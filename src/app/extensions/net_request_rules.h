// declarativeNetRequest rules as WebKit content-blocker rules: plain JSON in,
// plain JSON out.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vyre::extensions {

struct SkippedRule {
    nlohmann::json id;  // the rule's id as given (null when it has none)
    std::string why;
    bool operator==(const SkippedRule&) const = default;
};

struct ContentBlockerRules {
    nlohmann::json rules = nlohmann::json::array();  // in the order WebKit applies them
    std::vector<SkippedRule> skipped;
};

// The rules, each converted where WebKit can express it, ordered so that a
// rule WebKit applies later is the one the extension's priorities let win.
ContentBlockerRules content_blocker_rules(const nlohmann::json& dnr_rules);

// Whether `rules` (a list) are rules the extension may add: each an object
// with a positive integer id, none twice. The error names the first fault.
std::string rule_list_fault(const nlohmann::json& rules);

}  // namespace vyre::extensions
