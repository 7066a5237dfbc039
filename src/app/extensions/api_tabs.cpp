// tabs and windows: the app's web views, as the extension's pages see them.
#include "app/extensions/api_groups.h"
#include "app/extensions/content_scripts.h"

namespace vyre::extensions {

using nlohmann::json;

bool tabs_api(ApiCall& call) {
    ExtensionHost& host = call.host;
    ViewLookup facts = host.view_facts();
    const std::string& api = call.api;
    if (api == "tabs.query") {
        json out = json::array();
        for (const TabInfo& tab : host.tabs().query(tab_query_from_json(call.args.value("queryInfo", json())), facts))
            out.push_back(tab_json(tab));
        call.ok(std::move(out));
        return true;
    }
    if (api == "tabs.get") {
        auto tab_id = call.int_arg("tabId");
        auto tab = tab_id ? host.tabs().tab(*tab_id, facts) : std::nullopt;
        if (!tab) call.fail("No tab with id: " + (tab_id ? std::to_string(*tab_id) : "?"));
        else call.ok(tab_json(*tab));
        return true;
    }
    if (api == "tabs.sendMessage") {
        auto tab_id = call.int_arg("tabId");
        auto tab = tab_id ? host.tabs().tab(*tab_id, facts) : std::nullopt;
        if (!tab) {
            call.fail(kNoReceiver);
            return true;
        }
        json event = {{"type", "message"}, {"message", call.args.value("message", json())}, {"sender", sender_json(call)}};
        deliver_message({tab->view}, extension_world(call.extension.host), std::move(event), call.reply);
        return true;
    }
    if (api == "windows.getAll" || api == "windows.getCurrent" || api == "windows.get") {
        auto tabs = host.tabs().live_tabs(facts);
        bool focused = false;
        for (const TabInfo& t : tabs) focused = focused || facts(t.view).in_key_window;
        json window = window_json(tabs, focused, true);
        auto window_id = call.int_arg("windowId");
        if (api == "windows.getAll") call.ok(json::array({window}));
        else if (api == "windows.get" && window_id.value_or(kWindowId) != kWindowId && window_id.value_or(0) != -2)
            call.fail("No window with id: " + std::to_string(*window_id));
        else call.ok(std::move(window));
        return true;
    }
    return false;
}

}  // namespace vyre::extensions
