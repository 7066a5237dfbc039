// notifications: an extension's notifications, through the same server
// calls as the site's, shown under the extension's name.
#include <map>
#include <set>

#include "app/extensions/api_groups.h"
#include "base/log.h"
#include "shell/plugins.h"

namespace vyre::extensions {

using nlohmann::json;

namespace {

// Managed state: the notifications each extension has up, by extension id.
struct Notifications {
    // An id enters when the server has accepted the notification and leaves when it closes or is
    // cleared.
    std::map<std::string, std::set<std::string>> shown;
    // Shared by all extensions and raised before use, so the first id made is
    // "vyre-notification-1".
    unsigned made = 0;  // for ids the extension leaves to us
};

// The server's key: apart from the site's ("label|id"), whose labels have no ':'.
std::string server_key(const std::string& extension, const std::string& id) {
    // Extension "abc" with id "n1" gives "extension:abc|n1", so two extensions can use the same id
    // without replacing each other's notification.
    return "extension:" + extension + "|" + id;
}

void tell_pages(ExtensionHost& host, const std::string& extension, json event) {
    event["type"] = "notification";
    // The user may click while the background page is not ready, so the event waits for it. It is
    // captured by value because this function may have returned by then.
    host.when_background_ready(extension, [&host, extension, event] { broadcast_event(host, extension, event, false); });
}

}  // namespace

bool notifications_api(ApiCall& call) {
    if (!call.api.starts_with("notifications.")) return false;
    ExtensionHost& host = call.host;
    auto state = host.app().ensure_state<Notifications>();
    const std::string extension = call.sender.id;
    // May be null. Only create fails without it; clear and getAll still answer from the state.
    auto* plugin = host.app().plugin<shell::NotificationPlugin>();
    if (call.api == "notifications.create") {
        const json options = call.args.value("options", json::object());
        if (!options.is_object() || !options.contains("title") || !options.contains("message"))
            return call.fail("notifications.create needs a title and a message"), true;
        std::string id = text_member(call.args, "id");
        if (id.empty()) id = "vyre-notification-" + std::to_string(++state->made);
        if (!plugin) return call.fail("No notification server"), true;
        std::weak_ptr<Notifications> weak = state;
        shell::NotificationPlugin::Extras extras;
        extras.source = call.extension.manifest.name;
        // Erasing an id that clear has already taken out does no harm. The event is sent even if
        // the state has gone.
        extras.on_closed = [&host, weak, extension, id](bool by_user) {
            if (auto alive = weak.lock()) alive->shown[extension].erase(id);
            tell_pages(host, extension, {{"what", "closed"}, {"id", id}, {"byUser", by_user}});
        };
        // The call is answered in the result callback below, not on return: the id is recorded and
        // sent back only once the notification is up, so a failed one never shows in getAll.
        plugin->show(
            server_key(extension, id), text_member(options, "title"), text_member(options, "message"),
            [&host, extension, id] { tell_pages(host, extension, {{"what", "clicked"}, {"id", id}}); },
            [reply = call.reply, weak, extension, id](Result<void> shown) {
                if (!shown) {
                    log("Could not show the extension's notification: " + shown.error());
                    return reply(dump({{"ok", false}, {"error", "Failed to show notification: " + shown.error()}}));
                }
                if (auto alive = weak.lock()) alive->shown[extension].insert(id);
                reply(dump({{"ok", true}, {"value", id}}));
            },
            std::move(extras));
        return true;
    }
    if (call.api == "notifications.clear") {
        std::string id = text_member(call.args, "id");
        // The answer is whether the notification was up: clearing the same id twice gives true,
        // then false. The server is asked to withdraw only ids recorded for this extension.
        bool was = state->shown[extension].erase(id) > 0;
        if (was && plugin) plugin->withdraw(server_key(extension, id));
        call.ok(was);
        return true;
    }
    if (call.api == "notifications.getAll") {
        json out = json::object();
        // The answer is an object keyed by id, such as {"n1": true}, and an empty object when
        // nothing is up.
        for (const std::string& id : state->shown[extension]) out[id] = true;
        call.ok(std::move(out));
        return true;
    }
    call.fail("The extension API has no " + call.api);
    return true;
}

}  // namespace vyre::extensions
