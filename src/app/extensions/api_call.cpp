/*
 * Holds the shared ends of an API call: reading arguments, checking manifest permissions,
 * describing the sender and wrapping answers as JSON with "ok" and either "value" or "error". It
 * also carries events into web views in two ways. deliver_message asks views one after another
 * until one replies, while broadcast_event sends to all its targets and ignores results.
 */
#include "app/extensions/api_call.h"

#include <memory>

#include "app/extensions/content_scripts.h"
#include "shell/extension_view.h"

namespace vyre::extensions {

using nlohmann::json;

// Invalid UTF-8 is replaced, where the default handler would throw.
std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string text_member(const json& object, const char* name) {
    if (!object.is_object()) return {};
    auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Optional permissions count as soon as the manifest lists them; whether they were granted is not
// looked at.
bool asks_permission(const ExtensionManifest& m, std::initializer_list<std::string_view> names) {
    for (const auto* list : {&m.permissions, &m.optional_permissions})
        for (const std::string& p : *list)
            for (std::string_view name : names)
                if (p == name) return true;
    return false;
}

bool asks_net_requests(const ExtensionManifest& m) {
    return asks_permission(m, {"declarativeNetRequest", "declarativeNetRequestWithHostAccess"});
}

void ApiCall::ok(json value) const { reply(dump({{"ok", true}, {"value", std::move(value)}})); }

void ApiCall::fail(const std::string& error) const { reply(dump({{"ok", false}, {"error", error}})); }

// A number written as 3.0 is not an integer to the JSON library and gives none.
std::optional<int> ApiCall::int_arg(const char* name) const {
    auto found = args.find(name);
    if (found == args.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<int>();
}

json sender_json(const ApiCall& call) {
    json out = {{"id", call.sender.id}, {"origin", call.message.origin}};
    if (call.sender.content_script) {
        if (auto tab = call.host.tabs().tab_of_view(call.view, call.host.view_facts())) {
            out["tab"] = tab_json(*tab);
            // The tab's address is the main frame's, so it is left out for other frames.
            if (call.message.main) out["url"] = tab->url;
        }
        // -1 says only that the frame is not the main one; subframes are not told apart.
        out["frameId"] = call.message.main ? 0 : -1;
    }
    return out;
}

namespace {

// Offers the message to each view in turn; the first listener reply
// counts. Without one, `heard` says whether any view had a listener.
struct Delivery {
    std::vector<std::uint64_t> views;
    std::string world, event;
    bool heard = false;
    shell::ExtensionReply reply;
};

// Each call handles one view and the callback calls it again for the rest. When the views run out,
// a listener that gave no value makes the answer null; with no listener at all it is kNoReceiver.
void deliver_next(std::shared_ptr<Delivery> d) {
    auto answer = [&d](const json& answer) { d->reply(dump(answer)); };
    if (d->views.empty()) {
        if (!d->heard) return answer({{"ok", false}, {"error", kNoReceiver}});
        return answer({{"ok", true}, {"value", nullptr}});
    }
    std::uint64_t first = d->views.front();
    // Removed before the call, so the next round goes on to the following view.
    d->views.erase(d->views.begin());
    // The callback's copy of the pointer keeps the delivery alive until a reply is sent.
    shell::call_in_view(first, d->world, kDeliverBody, d->event, [d](std::optional<std::string> result) {
        if (result) {
            // Parsing without exceptions turns bad JSON into a value that is no object, which
            // counts as no reply.
            auto reply = json::parse(*result, nullptr, false);
            if (reply.is_object() && reply.contains("value"))
                return d->reply(dump({{"ok", true}, {"value", reply["value"]}}));
            if (reply.is_object() && reply.value("heard", false)) d->heard = true;
        }
        deliver_next(d);
    });
}

}  // namespace

void deliver_message(std::vector<std::uint64_t> views, std::string world, json event, shell::ExtensionReply reply) {
    // Set here and not by broadcast_event, which takes no replies.
    event["receipt"] = true;
    auto d = std::make_shared<Delivery>();
    d->views = std::move(views);
    d->world = std::move(world);
    d->event = dump(event);
    d->reply = std::move(reply);
    deliver_next(std::move(d));
}

void broadcast_event(ExtensionHost& host, const std::string& id, const json& event, bool content_scripts) {
    const ExtensionHost::Extension* x = host.find(id);
    if (!x) return;
    std::string text = dump(event);
    // Pages take the event in the unnamed world, content scripts below in the extension's own.
    for (std::uint64_t view : host.page_views(id)) shell::call_in_view(view, "", kDeliverBody, text);
    if (!content_scripts) return;
    for (const TabInfo& tab : host.tabs().live_tabs(host.view_facts()))
        shell::call_in_view(tab.view, extension_world(x->host), kDeliverBody, text);
}

}  // namespace vyre::extensions
