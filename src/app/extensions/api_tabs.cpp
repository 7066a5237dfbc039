// tabs and windows: the app's web views, as the extension's pages see them.
#include "app/extensions/api_groups.h"
#include "app/extensions/content_scripts.h"
#include "app/navigation/outside_navigation.h"
#include "base/url.h"
#include "shell/view_loads.h"

namespace vyre::extensions {

using nlohmann::json;

// Answers the tabs.* and windows.* calls, matching on the API's name. True means the name was one
// of these, even when the call was answered with an error; false leaves the call unanswered for
// the caller to try elsewhere.
bool tabs_api(ApiCall& call) {
    ExtensionHost& host = call.host;
    ViewLookup facts = host.view_facts();
    const std::string& api = call.api;
    if (api == "tabs.query") {
        json out = json::array();
        // Without a queryInfo the filter is built from a JSON null.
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
        // No call.ok here: call.reply goes along with the message. The world is named from the
        // calling extension's own host, so the event is aimed at that extension's scripts in this
        // one view.
        deliver_message({tab->view}, extension_world(call.extension.host), std::move(event), call.reply);
        return true;
    }
    if (api == "tabs.update" || api == "tabs.reload") {
        // No tab id: the active tab, as browsers take it.
        auto tab_id = call.int_arg("tabId");
        auto tab = tab_id ? host.tabs().tab(*tab_id, facts) : host.tabs().active_tab(facts);
        // Null both when there is no such tab and when its view has no window, so the one check
        // below covers both, and tab may be dereferenced after it.
        shell::Window* window = tab ? host.tab_window(tab->view) : nullptr;
        if (!window) {
            call.fail("No tab with id: " + (tab_id ? std::to_string(*tab_id) : "?"));
            return true;
        }
        const json options = call.args.value("options", json::object());
        // Takes a real boolean true alone: a missing member, a string "true" or options that are
        // no object all count as false.
        auto flag = [&](const char* name) {
            auto f = options.is_object() ? options.find(name) : options.end();
            return f != options.end() && f->is_boolean() && f->get<bool>();
        };
        if (api == "tabs.reload") {
            if (flag("bypassCache"))
                shell::reload_bypassing_cache(*window);
            else
                window->reload();
            // A reload ends here with no tab in its answer; "url" and "active" are not looked at.
            call.ok();
            return true;
        }
        auto url = options.is_object() ? options.find("url") : options.end();
        if (url != options.end() && url->is_string()) {
            std::string address = url->get<std::string>();
            // Asked before anything changes: a refused address neither loads nor, with "active"
            // set, brings the window forward.
            if (!host.may_load(tab->view, address)) {
                call.fail("Cannot load " + address + " in the app's window: it opens outside the app");
                return true;
            }
            window->load_url(address);
        }
        if (flag("active")) window->focus();
        // Looked up again with new facts, since the load or the focus may have changed what the
        // tab reports. If the tab is no longer found, the answer falls back to the one found
        // earlier.
        auto now = host.tabs().tab(tab->id, host.view_facts());
        call.ok(tab_json(now ? *now : *tab));
        return true;
    }
    if (api == "tabs.create") {
        // The app's windows and tabs are the site's own: an address of
        // another site opens where the app opens such links, in the
        // browser, and nothing else is opened.
        const json props = call.args.value("createProperties", json::object());
        auto url = props.is_object() ? props.find("url") : props.end();
        auto address = url != props.end() && url->is_string() ? Url::parse(url->get<std::string>()) : std::nullopt;
        auto tab = host.tabs().active_tab(facts);
        shell::Window* window = tab ? host.tab_window(tab->view) : nullptr;
        // An address the app's own window may load is refused too, as showing it would take a new
        // tab. The window test comes before may_load because a window implies a tab to
        // dereference.
        if (!address || !address->is_http() || !window || host.may_load(tab->view, address->text())) {
            call.fail("Extensions cannot open windows or tabs in this program");
            return true;
        }
        navigation::open_outside(*window, address->text());
        call.ok();
        return true;
    }
    if (api == "windows.getAll" || api == "windows.getCurrent" || api == "windows.get") {
        auto tabs = host.tabs().live_tabs(facts);
        bool focused = false;
        // The app's views are reported as one window, focused when one of its tabs sits in the key
        // window.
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
