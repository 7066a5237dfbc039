/*
 * Turns what the host knows of a tab before and after a change into the JSON messages listeners
 * get. Each builder passes its arguments through tab_event, so the envelope is made in one place,
 * and the order of a returned vector is the order the listeners should hear. No state is kept
 * here: the caller holds an earlier TabState and hands it to update_event with the tab as it is
 * now.
 */
#include "app/extensions/tab_events.h"

namespace vyre::extensions {

using nlohmann::json;

TabState tab_state(const TabInfo& tab) { return {tab.url, tab.title, tab.loading}; }

json tab_event(const std::string& name, json args) {
    return {{"type", "tabEvent"}, {"name", name}, {"args", std::move(args)}};
}

std::vector<json> registration_events(const Registration& r, const TabInfo& tab, const json& window) {
    std::vector<json> events;
    for (int closed : r.closed_tabs)
        events.push_back(tab_event("tabs.onRemoved", {closed, {{"windowId", kWindowId}, {"isWindowClosing", false}}}));
    // Pruned tabs are told even when nothing was added, so this test comes after the loop.
    if (!r.added) return events;
    if (r.window_opened) events.push_back(tab_event("windows.onCreated", {window}));
    events.push_back(tab_event("tabs.onCreated", {tab_json(tab)}));
    // The outer braces make the argument array and the next pair the object in it. With one pair
    // fewer, the object itself would become the arguments.
    events.push_back(tab_event("tabs.onActivated", {{{"tabId", tab.id}, {"windowId", kWindowId}}}));
    events.push_back(tab_event("windows.onFocusChanged", {kWindowId}));
    return events;
}

// A tab that was loading and now has finished with a new title gives {"status": "complete",
// "title": ...}, with no url key.
std::optional<json> update_event(const TabState& before, const TabInfo& now) {
    json change = json::object();
    if (before.loading != now.loading) change["status"] = now.loading ? "loading" : "complete";
    if (before.url != now.url) change["url"] = now.url;
    if (before.title != now.title) change["title"] = now.title;
    if (change.empty()) return std::nullopt;
    return tab_event("tabs.onUpdated", {now.id, change, tab_json(now)});
}

std::vector<json> navigation_events(const NavigationStep& s) {
    json details = {{"tabId", s.tab_id}, {"url", s.url}, {"frameId", 0}, {"parentFrameId", -1},
                    {"timeStamp", s.time_stamp}};
    // Reads details by reference at each call, so a field added to it before the call, such as the
    // error below, is in the event.
    auto event = [&](const char* name) { return tab_event(name, {details}); };
    switch (s.step) {
        case shell::LoadStep::Started: return {event("webNavigation.onBeforeNavigate")};
        case shell::LoadStep::Committed: {
            // Browsers always say how the navigation came; the engine does
            // not tell us, so it reads as a link, with no qualifiers.
            json committed = event("webNavigation.onCommitted");
            // Changes only the copy inside this event; details stays as the other steps use it.
            committed["args"][0]["transitionType"] = "link";
            committed["args"][0]["transitionQualifiers"] = json::array();
            return {committed};
        }
        case shell::LoadStep::Finished:
            // The engine does not tell when the document alone has loaded;
            // by the end of the load it has.
            if (s.failed) return {};
            return {event("webNavigation.onDOMContentLoaded"), event("webNavigation.onCompleted")};
        case shell::LoadStep::Failed:
            details["error"] = s.error;
            return {event("webNavigation.onErrorOccurred")};
        case shell::LoadStep::Redirected:
        case shell::LoadStep::TitleChanged: return {};
    }
    return {};
}

}  // namespace vyre::extensions
