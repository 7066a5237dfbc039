// cookies: the app's one cookie store, as far as the extension's host
// permissions reach.
#include "app/extensions/api_groups.h"
#include "app/extensions/cookie_filter.h"
#include "app/extensions/host_permissions.h"

namespace vyre::extensions {

using nlohmann::json;

namespace {

// The web view whose store the tabs share: the first tab's.
shell::Window* store_window(ExtensionHost& host) {
    // Tabs without a window are passed over; null means that no tab can reach the store.
    for (const TabInfo& tab : host.tabs().live_tabs(host.view_facts()))
        if (shell::Window* window = host.tab_window(tab.view)) return window;
    return nullptr;
}

// Of those named `name`, the one a page would read first: the longest path.
const shell::Cookie* first_named(const std::vector<shell::Cookie>& cookies, const std::string& name) {
    // A cookie without a path counts as "/". Of "/" and "/shop" the second wins, and with equal
    // lengths the first in the list stays.
    const shell::Cookie* best = nullptr;
    for (const shell::Cookie& c : cookies)
        if (c.name == name && (!best || c.path.value_or("/").size() > best->path.value_or("/").size())) best = &c;
    return best;
}

}  // namespace

// Checks run from the cheapest to the store itself: permission, call name, store id, url, host
// permission. Replies for set, get, getAll and remove may come later from the store's callbacks.
bool cookies_api(ApiCall& call) {
    const std::string& api = call.api;
    if (!api.starts_with("cookies.")) return false;
    ExtensionHost& host = call.host;
    if (!asks_permission(call.extension.manifest, {"cookies"})) {
        call.fail("The extension has no cookies permission");
        return true;
    }
    if (api == "cookies.getAllCookieStores") {
        json tabs = json::array();
        for (const TabInfo& tab : host.tabs().live_tabs(host.view_facts())) tabs.push_back(tab.id);
        call.ok(json::array({{{"id", kCookieStoreId}, {"tabIds", tabs}}}));
        return true;
    }
    if (api != "cookies.get" && api != "cookies.getAll" && api != "cookies.set" && api != "cookies.remove") return false;

    json details = call.args.value("details", json::object());
    // Details of another type are treated as empty, so the lookups below do not throw on them.
    if (!details.is_object()) details = json::object();
    if (details.contains("storeId") && details["storeId"] != kCookieStoreId) {
        call.fail("No cookie store with id: " + details["storeId"].dump());
        return true;
    }
    std::optional<Url> url;
    if (details.contains("url")) {
        url = details["url"].is_string() ? Url::parse(details["url"].get<std::string>()) : std::nullopt;
        if (!url) {
            call.fail("Invalid url: " + details["url"].dump());
            return true;
        }
    } else if (api != "cookies.getAll") {
        // Only getAll may leave the url out, as the others work on the cookies of one address.
        call.fail(api + " needs a url");
        return true;
    }
    // Without a url there is no host to check yet; getAll then tests each cookie with
    // cookie_permitted.
    bool permitted = !url || host_permitted(call.extension.manifest, *url);
    if (!permitted && (api == "cookies.set" || api == "cookies.remove")) {
        call.fail("No host permissions for cookies at url: " + url->text());
        return true;
    }
    // Only get and getAll come this far without permission. They answer as if nothing were stored,
    // while set and remove fail above.
    if (!permitted) {
        call.ok(api == "cookies.getAll" ? json::array() : json());
        return true;
    }
    shell::Window* window = store_window(host);
    if (!window) {
        call.fail("The cookie store is not open");
        return true;
    }
    const ExtensionManifest& manifest = call.extension.manifest;
    // Copied because the store's callbacks can run after `call` is gone.
    auto reply = call.reply;
    auto failed = [reply](const std::string& error) { reply(dump({{"ok", false}, {"error", error}})); };
    auto answer = [reply](json value) { reply(dump({{"ok", true}, {"value", std::move(value)}})); };

    if (api == "cookies.set") {
        auto cookie = cookie_to_set(details, *url);
        if (!cookie) {
            call.fail(cookie.error());
            return true;
        }
        // Keeps a copy of the cookie so the answer can describe what was set.
        shell::set_cookie(*window, *cookie, [answer, failed, made = *cookie](bool ok) {
            if (ok) answer(cookie_json(made));
            else failed("The cookie store refused the cookie");
        });
        return true;
    }
    std::string name = details.value("name", std::string());
    CookieQuery query = cookie_query_from_json(details);
    std::string address = url ? url->text() : std::string();
    auto read = [window, address](shell::CookiesFn fn) {
        // An empty address stands for a call without a url, which reads the whole store.
        if (address.empty()) shell::all_cookies(*window, std::move(fn));
        else shell::cookies_for_url(*window, address, std::move(fn));
    };
    // Capturing by value copies the manifest behind the reference, so the filter does not depend
    // on the extension still being there. The window is kept by its label, because it may close
    // before the cookies arrive.
    read([=, &host, label = window->label()](std::optional<std::vector<shell::Cookie>> cookies) {
        if (!cookies) return failed("The cookie store could not be read");
        if (api == "cookies.getAll") {
            json out = json::array();
            // The query says what the script asked for, the permission what it may see; a cookie
            // has to pass both.
            for (const shell::Cookie& c : *cookies)
                if (cookie_matches(query, c) && cookie_permitted(manifest, c)) out.push_back(cookie_json(c));
            return answer(std::move(out));
        }
        const shell::Cookie* found = first_named(*cookies, name);
        if (api == "cookies.get") return answer(found ? cookie_json(*found) : json());
        // Removing a cookie that does not exist answers null and is no error.
        if (!found) return answer(nullptr);
        // Looked up again by label, as the earlier pointer may no longer be valid.
        shell::Window* still = host.app().window(label);
        if (!still) return failed("The cookie store is not open");
        json removed = {{"url", address}, {"name", name}, {"storeId", kCookieStoreId}};
        shell::delete_cookie(*still, *found, [answer, failed, removed](bool ok) {
            if (ok) answer(removed);
            else failed("The cookie store kept the cookie");
        });
    });
    return true;
}

}  // namespace vyre::extensions
