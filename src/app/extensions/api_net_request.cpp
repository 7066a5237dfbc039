// declarativeNetRequest: the extension's rules, as content blockers on the
// app's web views.
#include "app/extensions/api_groups.h"

namespace vyre::extensions {

using nlohmann::json;

bool net_request_api(ApiCall& call) {
    const std::string prefix = "declarativeNetRequest.";
    if (!call.api.starts_with(prefix)) return false;
    // Checked after the prefix, so calls of other groups are still passed on, and before any rule
    // is read or changed.
    if (!asks_net_requests(call.extension.manifest)) {
        call.fail("The extension has no declarativeNetRequest permission");
        return true;
    }
    NetRequestState& state = call.host.net_rules();
    const std::string& id = call.sender.id;
    std::string name = call.api.substr(prefix.size());
    // Holds a copy of the reply function, not `call`, so the state can answer after this function
    // has returned. No error means success with a null value.
    auto answer = [reply = call.reply](std::optional<std::string> error) {
        reply(dump(error ? json{{"ok", false}, {"error", *error}} : json{{"ok", true}, {"value", nullptr}}));
    };
    json options = call.args.value("options", json::object());
    // `value` throws on JSON that is not an object, so anything else counts as no options given.
    if (!options.is_object()) options = json::object();
    if (name == "getDynamicRules" || name == "getSessionRules") {
        call.ok(state.rules(id, name == "getSessionRules"));
    } else if (name == "updateDynamicRules" || name == "updateSessionRules") {
        // A list left out counts as empty: with "addRules" alone, nothing is removed. The reply
        // comes through `answer`, so there is no `call.ok` here.
        state.update_rules(id, name == "updateSessionRules", options.value("removeRuleIds", json::array()),
                           options.value("addRules", json::array()), answer);
    } else if (name == "getEnabledRulesets") {
        call.ok(state.enabled_rulesets(id));
    } else if (name == "updateEnabledRulesets") {
        state.update_enabled_rulesets(id, options.value("enableRulesetIds", json::array()),
                                      options.value("disableRulesetIds", json::array()), answer);
    } else {
        // Nothing has been answered at this point, so the caller may still do so.
        return false;
    }
    return true;
}

}  // namespace vyre::extensions
