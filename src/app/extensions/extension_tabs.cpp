#include "app/extensions/extension_tabs.h"

#include <algorithm>
#include <string_view>

#include "app/extensions/host_permissions.h"
#include "base/text.h"
#include "base/url.h"

namespace vyre::extensions {
namespace {

// Match patterns, as browsers read a query's: "http://127.0.0.1/*" takes
// that host on any port.
bool url_matches(const std::vector<std::string>& patterns, const std::string& url) {
    if (patterns.empty()) return true;
    auto address = Url::parse(url);
    return address && std::any_of(patterns.begin(), patterns.end(),
                                  [&](const std::string& p) { return match_pattern_takes(p, *address); });
}

}  // namespace

Registration ExtensionTabs::register_tab(ViewId view, const ViewLookup& facts) {
    Registration r;
    std::vector<Entry> kept;
    for (const Entry& e : entries_) {
        if (facts(e.view).alive)
            kept.push_back(e);
        else {
            r.closed.push_back(e.view);
            r.closed_tabs.push_back(e.id);
        }
    }
    entries_ = std::move(kept);
    auto known = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.view == view; });
    if (known != entries_.end()) {
        r.tab_id = known->id;
        r.added = false;
    } else {
        r.tab_id = next_id_++;
        entries_.push_back({r.tab_id, view});
    }
    r.window_opened = !std::exchange(window_announced_, true);
    return r;
}

std::vector<TabInfo> ExtensionTabs::live_tabs(const ViewLookup& facts) const {
    std::vector<TabInfo> tabs;
    std::optional<std::size_t> key;
    for (const Entry& e : entries_) {
        ViewFacts f = facts(e.view);
        if (!f.alive) continue;
        if (!key && f.in_key_window) key = tabs.size();
        TabInfo t;
        t.id = e.id;
        t.index = static_cast<int>(tabs.size());
        t.view = e.view;
        t.url = std::move(f.url);
        t.title = std::move(f.title);
        t.loading = f.loading;
        t.width = f.width;
        t.height = f.height;
        tabs.push_back(std::move(t));
    }
    if (!tabs.empty()) tabs[key.value_or(0)].active = true;
    return tabs;
}

std::optional<TabInfo> ExtensionTabs::active_tab(const ViewLookup& facts) const {
    for (TabInfo& t : live_tabs(facts))
        if (t.active) return std::move(t);
    return std::nullopt;
}

std::optional<TabInfo> ExtensionTabs::tab(int tab_id, const ViewLookup& facts) const {
    for (TabInfo& t : live_tabs(facts))
        if (t.id == tab_id) return std::move(t);
    return std::nullopt;
}

std::optional<TabInfo> ExtensionTabs::tab_of_view(ViewId view, const ViewLookup& facts) const {
    for (TabInfo& t : live_tabs(facts))
        if (t.view == view) return std::move(t);
    return std::nullopt;
}

std::vector<TabInfo> ExtensionTabs::query(const TabQuery& q, const ViewLookup& facts) const {
    std::vector<TabInfo> out;
    for (TabInfo& t : live_tabs(facts)) {
        if (q.active && *q.active != t.active) continue;
        if (q.window_id && *q.window_id != kWindowId && *q.window_id != -2) continue;
        if (q.status && *q.status != (t.loading ? "loading" : "complete")) continue;
        if (q.title && *q.title != t.title) continue;
        if (!url_matches(q.urls, t.url)) continue;
        out.push_back(std::move(t));
    }
    return out;
}

nlohmann::json tab_json(const TabInfo& t) {
    return {{"id", t.id},          {"index", t.index},   {"windowId", kWindowId}, {"active", t.active},
            {"highlighted", t.active}, {"selected", t.active}, {"pinned", false},  {"incognito", false},
            {"url", t.url},        {"title", t.title},   {"status", t.loading ? "loading" : "complete"},
            {"width", t.width},    {"height", t.height}};
}

nlohmann::json window_json(const std::vector<TabInfo>& tabs, bool focused, bool populate) {
    nlohmann::json w = {{"id", kWindowId}, {"focused", focused}, {"type", "normal"},
                        {"state", "normal"}, {"incognito", false}, {"alwaysOnTop", false}};
    if (populate) {
        w["tabs"] = nlohmann::json::array();
        for (const TabInfo& t : tabs) w["tabs"].push_back(tab_json(t));
    }
    return w;
}

TabQuery tab_query_from_json(const nlohmann::json& j) {
    TabQuery q;
    if (!j.is_object()) return q;
    auto boolean = [&](const char* key) -> std::optional<bool> {
        auto f = j.find(key);
        return f != j.end() && f->is_boolean() ? std::optional<bool>(f->get<bool>()) : std::nullopt;
    };
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto f = j.find(key);
        return f != j.end() && f->is_string() ? std::optional<std::string>(f->get<std::string>()) : std::nullopt;
    };
    q.active = boolean("active");
    if (!q.active) q.active = boolean("highlighted");
    if (auto f = j.find("windowId"); f != j.end() && f->is_number_integer()) q.window_id = f->get<int>();
    // Every tab is in the one window, current and last focused alike.
    for (const char* key : {"currentWindow", "lastFocusedWindow"})
        if (boolean(key) == false) q.window_id = -1;
    q.status = text("status");
    q.title = text("title");
    if (auto u = text("url")) q.urls.push_back(*u);
    if (auto f = j.find("url"); f != j.end() && f->is_array())
        for (const auto& item : *f)
            if (item.is_string()) q.urls.push_back(item.get<std::string>());
    return q;
}

}  // namespace vyre::extensions
