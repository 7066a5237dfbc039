/*
 * Converts declarativeNetRequest rules into WebKit's content-blocker JSON. content_blocker_rules()
 * passes each rule to convert(), which translates the action, the address filter, the page's
 * domains and the resource types, and gives one or more WebKit rules or a reason for skipping. A
 * rule that cannot be expressed is skipped whole, since leaving out one of its conditions would
 * make it match more than was asked. The converted rules are then sorted by priority and by the
 * rank of their action, because WebKit decides by position in the list. rule_list_fault() is a
 * separate, shallower check of ids and of the presence of an action.
 */
#include "app/extensions/net_request_rules.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string_view>

namespace vyre::extensions {

using nlohmann::json;

namespace {

// What "^" stands for in a URL filter: anything but a letter, a digit or one
// of "_-.%".
constexpr const char* kSeparator = "[^a-zA-Z0-9_.%-]";
// Any scheme, then the host or one of its subdomains.
constexpr const char* kDomainAnchor = "^[^:]+://([^/]*\\.)?";

struct Failure {
    std::string why;
};

bool ascii(std::string_view text) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // the comparison.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Puts a backslash before characters with a meaning in a regular expression, so "a.b" becomes
// "a\.b" and its dot matches just a dot.
void append_literal(std::string& out, char c) {
    if (std::string_view(".+?()[]{}\\$|^*").find(c) != std::string_view::npos) out += '\\';
    out += c;
}

struct UrlFilter {
    std::string regex;
    // Nothing can be put in front of an anchored expression, so convert() refuses it together with
    // requestDomains.
    bool anchored = false;  // at the start of the address or of its host
};

std::optional<UrlFilter> url_filter_regex(std::string_view f, std::string& why) {
    if (f.empty()) return why = "an empty urlFilter", std::nullopt;
    if (!ascii(f)) return why = "a urlFilter that is not ASCII", std::nullopt;
    UrlFilter out;
    if (f.starts_with("||")) {
        out.regex = kDomainAnchor;
        out.anchored = true;
        f.remove_prefix(2);
    } else if (f.starts_with("|")) {
        out.regex = "^";
        out.anchored = true;
        f.remove_prefix(1);
    }
    // The start is stripped before the end is looked at, so a lone "|" counts as a start anchor
    // and leaves nothing that could be taken for an end anchor.
    bool at_end = f.size() > 0 && f.back() == '|';
    if (at_end) f.remove_suffix(1);
    // A last "^" also matches the end of the address.
    bool last_separator = !f.empty() && f.back() == '^';
    if (last_separator) f.remove_suffix(1);
    for (char c : f) {
        if (c == '*') out.regex += ".*";
        else if (c == '^') out.regex += kSeparator;
        else append_literal(out.regex, c);
    }
    // The separator with whatever follows it is optional, but "$" is not. "ads^" gives "ads", then
    // "(separator.*)?$": it takes an address ending in "ads" or going on with "ads/x", but not one
    // ending in "adsx". With an end anchor, as in "ads^|", nothing may follow the separator, so
    // ".*" is left out.
    if (last_separator) out.regex += std::string("(") + kSeparator + (at_end ? ")?" : ".*)?") + "$";
    else if (at_end) out.regex += "$";
    if (out.regex.empty()) out.regex = ".*";
    return out;
}

// WebKit takes a narrow kind of regular expression: no alternation, no
// counted repetition, no class escapes or back references, no lookaround,
// and "^" and "$" only at the ends.
std::optional<std::string> regex_fault(std::string_view r) {
    // No value means that the expression can be used; otherwise the text names the first fault
    // found from the left.
    if (r.empty()) return "an empty regexFilter";
    if (!ascii(r)) return "a regexFilter that is not ASCII";
    bool in_class = false;
    for (size_t i = 0; i < r.size(); ++i) {
        char c = r[i];
        if (c == '\\') {
            if (i + 1 >= r.size()) return "a regexFilter ending in a backslash";
            // Moving past the escaped character keeps it from being judged as an operator: "\|"
            // and "\$" pass anywhere, while "\d" and "\1" are refused as a letter or digit after a
            // backslash.
            char next = r[++i];
            if (std::isalnum(static_cast<unsigned char>(next))) return "a regexFilter with a class escape or back reference";
            continue;
        }
        // Inside a class the operators are plain characters, so "[|$]" passes although "|" outside
        // a class is refused.
        if (in_class) {
            if (c == ']') in_class = false;
            continue;
        }
        if (c == '[') {
            in_class = true;
            if (i + 1 < r.size() && r[i + 1] == '^') ++i;
        } else if (c == '|') {
            return "a regexFilter with alternation";
        } else if (c == '{') {
            return "a regexFilter with counted repetition";
        } else if (c == '(' && i + 1 < r.size() && r[i + 1] == '?') {
            return "a regexFilter with a special group";
        } else if (c == '^' && i != 0) {
            return "a regexFilter with \"^\" inside";
        } else if (c == '$' && i + 1 != r.size()) {
            return "a regexFilter with \"$\" inside";
        }
    }
    if (in_class) return "a regexFilter with an open character class";
    return std::nullopt;
}

// DNR's resource types, and WebKit's for each (none: WebKit has none).
const std::vector<std::pair<std::string, const char*>>& type_table() {
    // Several names may share one WebKit type, as ping and csp_report do. Both kinds of frame map
    // to "document", which is why type_parts() has to tell them apart by load context.
    static const std::vector<std::pair<std::string, const char*>> table = {
        {"main_frame", "document"}, {"sub_frame", "document"}, {"stylesheet", "style-sheet"},
        {"script", "script"},       {"image", "image"},        {"font", "font"},
        {"object", "other"},        {"xmlhttprequest", "fetch"}, {"ping", "ping"},
        {"csp_report", "ping"},     {"media", "media"},        {"websocket", "websocket"},
        {"webtransport", nullptr},  {"webbundle", nullptr},    {"other", "other"},
    };
    return table;
}

// Entries that are no strings are dropped, and names are not checked against the table here. A
// name outside the table finds no match later and so has no effect.
std::set<std::string> type_set(const json& list) {
    std::set<std::string> out;
    for (const auto& t : list)
        if (t.is_string()) out.insert(t.get<std::string>());
    return out;
}

// The triggers' type parts: WebKit's types for subresources, and documents
// apart where only one kind of frame is meant.
std::vector<json> type_parts(const json& condition, std::string& why) {
    // The result is a list because one trigger cannot hold subresources together with just one
    // kind of frame. ["script", "main_frame"] gives two parts: one for "script", and one for
    // "document" in the top frame. An empty result means failure, with `why` set.
    std::set<std::string> types;
    bool listed = condition.contains("resourceTypes"), excluded = condition.contains("excludedResourceTypes");
    if (listed && excluded) return why = "both resourceTypes and excludedResourceTypes", std::vector<json>{};
    if (listed) {
        types = type_set(condition["resourceTypes"]);
    } else {
        // Without a list, every type but the top document.
        std::set<std::string> out = excluded ? type_set(condition["excludedResourceTypes"]) : std::set<std::string>{"main_frame"};
        // An exclusion list replaces the default exclusion and does not add to it: excluding just
        // "image" leaves main_frame among the types.
        for (const auto& [name, _] : type_table())
            if (!out.contains(name)) types.insert(name);
    }
    std::set<std::string> sub;
    for (const auto& [name, webkit] : type_table())
        if (webkit && types.contains(name) && name != "main_frame" && name != "sub_frame") sub.insert(webkit);
    bool top = types.contains("main_frame"), child = types.contains("sub_frame");
    std::vector<json> parts;
    // With both kinds of frame wanted, "document" needs no load context and can join the other
    // types in a single part.
    if (top && child) sub.insert("document");
    if (!sub.empty()) parts.push_back({{"resource-type", std::vector<std::string>(sub.begin(), sub.end())}});
    if (top != child)
        parts.push_back({{"resource-type", {"document"}}, {"load-context", {top ? "top-frame" : "child-frame"}}});
    if (parts.empty()) why = "no resource type WebKit knows";
    return parts;
}

// Lowercases and escapes the domain, so "Ads.Example" becomes "ads\.example". Empty text,
// non-ASCII text and values that are no strings give nothing, which makes convert() skip the rule.
std::optional<std::string> domain_regex(const json& domain) {
    if (!domain.is_string()) return std::nullopt;
    std::string d = domain.get<std::string>();
    if (d.empty() || !ascii(d)) return std::nullopt;
    std::string out;
    for (char c : d) append_literal(out, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

// One bad entry voids the whole list. Dropping just that entry from an exclusion would let the
// rule act on a page it was told to leave alone.
std::optional<json> domain_list(const json& list) {
    if (!list.is_array() || list.empty()) return std::nullopt;
    json out = json::array();
    for (const auto& d : list) {
        if (!d.is_string() || d.get<std::string>().empty() || !ascii(d.get<std::string>())) return std::nullopt;
        std::string lower = d.get<std::string>();
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        out.push_back("*" + lower);  // the domain and its subdomains
    }
    return out;
}

// What one rule turned into. All its WebKit rules share one priority and rank, so they stay
// together when sorted.
struct Converted {
    std::vector<json> rules;
    int priority = 1;
    int rank = 0;  // at one priority, the higher rank wins
};

// Each refusal assigns `why` and returns nothing through the comma operator. `why` is meaningful
// only when there is no result.
std::optional<Converted> convert(const json& rule, std::string& why) {
    if (!rule.is_object()) return why = "not an object", std::nullopt;
    if (!rule.contains("id") || !rule["id"].is_number_integer()) return why = "no integer id", std::nullopt;
    Converted out;
    if (rule.contains("priority")) {
        if (!rule["priority"].is_number_integer() || rule["priority"].get<int>() < 1)
            return why = "a priority that is no positive integer", std::nullopt;
        out.priority = rule["priority"].get<int>();
    }
    const json action = rule.value("action", json::object());
    const json condition = rule.value("condition", json::object());
    if (!action.is_object() || !condition.is_object()) return why = "no action or condition object", std::nullopt;
    std::string type = action.value("type", std::string());
    json webkit_action;
    // The ranks settle ties in priority: upgradeScheme comes first, then block, allowAllRequests
    // and allow. The two allowing actions become "ignore-previous-rules", which acts only on rules
    // before it, so they need a higher rank than block.
    if (type == "block") webkit_action = {{"type", "block"}}, out.rank = 1;
    else if (type == "allow") webkit_action = {{"type", "ignore-previous-rules"}}, out.rank = 3;
    else if (type == "allowAllRequests") webkit_action = {{"type", "ignore-previous-rules"}}, out.rank = 2;
    else if (type == "upgradeScheme") webkit_action = {{"type", "make-https"}}, out.rank = 0;
    else return why = "the action " + (type.empty() ? std::string("(none)") : type), std::nullopt;

    // The mere presence of one of these keys is enough to skip the rule, even if its list is
    // empty.
    for (const char* key : {"excludedRequestDomains", "requestMethods", "excludedRequestMethods", "tabIds",
                            "excludedTabIds", "responseHeaders", "excludedResponseHeaders"})
        if (condition.contains(key)) return why = std::string("the condition ") + key, std::nullopt;

    // The address: its filter, and the request's domains before it.
    std::optional<UrlFilter> filter;
    if (condition.contains("urlFilter") && condition.contains("regexFilter"))
        return why = "both urlFilter and regexFilter", std::nullopt;
    if (condition.contains("urlFilter")) {
        if (!condition["urlFilter"].is_string()) return why = "a urlFilter that is no text", std::nullopt;
        filter = url_filter_regex(condition["urlFilter"].get<std::string>(), why);
        if (!filter) return std::nullopt;
    } else if (condition.contains("regexFilter")) {
        if (!condition["regexFilter"].is_string()) return why = "a regexFilter that is no text", std::nullopt;
        std::string r = condition["regexFilter"].get<std::string>();
        if (auto fault = regex_fault(r)) return why = *fault, std::nullopt;
        // The expression counts as anchored whether or not it begins with "^", so a regexFilter is
        // not combined with requestDomains.
        filter = UrlFilter{r, true};
    }
    std::vector<std::string> addresses;
    if (condition.contains("requestDomains")) {
        // The domain goes in front of the filter, which would leave the filter's own "^" in the
        // middle of the expression.
        if (filter && filter->anchored) return why = "requestDomains with an anchored filter", std::nullopt;
        if (!condition["requestDomains"].is_array() || condition["requestDomains"].empty())
            return why = "requestDomains that are no list of domains", std::nullopt;
        for (const auto& d : condition["requestDomains"]) {
            auto host = domain_regex(d);
            if (!host) return why = "a request domain that is not an ASCII text", std::nullopt;
            addresses.push_back(kDomainAnchor + *host + "[:/]" + (filter ? ".*" + filter->regex : std::string()));
        }
    } else {
        addresses.push_back(filter ? filter->regex : ".*");
    }

    // The page's domain: WebKit's if-domain is the initiator's.
    json page_part = json::object();
    bool initiators = condition.contains("initiatorDomains") || condition.contains("domains");
    bool excluded = condition.contains("excludedInitiatorDomains") || condition.contains("excludedDomains");
    if (initiators && excluded) return why = "both initiatorDomains and excludedInitiatorDomains", std::nullopt;
    if (initiators || excluded) {
        // The initiator names win over the older short ones when both are present; only the chosen
        // key is read.
        const char* key = condition.contains("initiatorDomains")           ? "initiatorDomains"
                          : condition.contains("domains")                  ? "domains"
                          : condition.contains("excludedInitiatorDomains") ? "excludedInitiatorDomains"
                                                                           : "excludedDomains";
        auto list = domain_list(condition[key]);
        if (!list) return why = std::string(key) + " that are no list of ASCII domains", std::nullopt;
        page_part[initiators ? "if-domain" : "unless-domain"] = *list;
    }
    if (condition.contains("domainType")) {
        std::string d = condition.value("domainType", std::string());
        if (d != "firstParty" && d != "thirdParty") return why = "the domainType " + d, std::nullopt;
        page_part["load-type"] = {d == "firstParty" ? "first-party" : "third-party"};
    }
    const bool case_sensitive = condition.value("isUrlFilterCaseSensitive", false);

    if (type == "allowAllRequests") {
        // Everything a top document of these addresses loads; frames WebKit
        // cannot tell apart by their own address.
        if (type_set(condition.value("resourceTypes", json::array())) != std::set<std::string>{"main_frame"})
            return why = "allowAllRequests for other than main_frame", std::nullopt;
        if (page_part.contains("if-domain") || page_part.contains("unless-domain"))
            return why = "allowAllRequests with initiator domains", std::nullopt;
        json trigger = page_part;
        trigger["url-filter"] = ".*";
        // if-top-url takes a list, so a single rule covers all the addresses here, where the other
        // actions need a rule for each.
        trigger["if-top-url"] = addresses;
        if (case_sensitive) trigger["top-url-filter-is-case-sensitive"] = true;
        out.rules.push_back({{"trigger", trigger}, {"action", webkit_action}});
        return out;
    }

    auto parts = type_parts(condition, why);
    if (parts.empty()) return std::nullopt;
    // Makes one rule for each pair of address and type part: two request domains with ["script",
    // "main_frame"] give four rules.
    for (const std::string& address : addresses)
        for (const json& part : parts) {
            json trigger = page_part;
            // The page's conditions and the type part use different keys, so merging them
            // overwrites nothing.
            trigger.update(part);
            trigger["url-filter"] = address;
            if (case_sensitive) trigger["url-filter-is-case-sensitive"] = true;
            out.rules.push_back({{"trigger", trigger}, {"action", webkit_action}});
        }
    return out;
}

}  // namespace

ContentBlockerRules content_blocker_rules(const json& dnr_rules) {
    ContentBlockerRules out;
    if (!dnr_rules.is_array()) return out;
    std::vector<Converted> converted;
    for (const json& rule : dnr_rules) {
        std::string why;
        // A rule that fails is noted with its reason and the rest go on, so one odd rule does not
        // cost the extension its others.
        if (auto c = convert(rule, why)) converted.push_back(std::move(*c));
        else out.skipped.push_back({rule.is_object() && rule.contains("id") ? rule["id"] : json(), why});
    }
    // WebKit lets a later rule overrule an earlier one.
    std::stable_sort(converted.begin(), converted.end(), [](const Converted& a, const Converted& b) {
        // Lowest first, so the winner ends up last. A block at priority 2 lands after an allow at
        // 1 and still blocks; with both at 1 the allow comes last and lifts the block. The stable
        // sort keeps the given order among full ties.
        return a.priority != b.priority ? a.priority < b.priority : a.rank < b.rank;
    });
    for (Converted& c : converted)
        for (json& r : c.rules) out.rules.push_back(std::move(r));
    return out;
}

// An empty result means no fault. What the action or condition contains is not looked at here;
// that is left to convert(), which skips a rule without refusing the list.
std::string rule_list_fault(const json& rules) {
    if (!rules.is_array()) return "the rules are no list";
    std::set<long long> ids;
    for (const json& rule : rules) {
        if (!rule.is_object()) return "a rule is no object";
        if (!rule.contains("id") || !rule["id"].is_number_integer() || rule["id"].get<long long>() < 1)
            return "a rule has no positive integer id";
        if (!ids.insert(rule["id"].get<long long>()).second)
            return "the rule id " + std::to_string(rule["id"].get<long long>()) + " is taken twice";
        if (!rule.contains("action") || !rule["action"].is_object())
            return "the rule " + std::to_string(rule["id"].get<long long>()) + " has no action";
    }
    return {};
}

}  // namespace vyre::extensions
