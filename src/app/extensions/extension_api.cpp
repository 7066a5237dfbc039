#include "app/extensions/extension_api.h"

#include <functional>
#include <memory>
#include <vector>

#include "app/extensions/content_scripts.h"
#include "app/extensions/extension_host.h"
#include "app/extensions/extension_page_windows.h"
#include "app/extensions/extension_reports.h"
#include "base/log.h"
#include "shell/json_reader.h"
#include "shell/main_thread.h"
#include "shell/page_channel.h"

namespace vyre::extensions {

using nlohmann::json;

namespace {

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void answer_ok(const shell::ExtensionReply& reply, json value) {
    reply(dump({{"ok", true}, {"value", std::move(value)}}));
}

void answer_error(const shell::ExtensionReply& reply, const std::string& error) {
    reply(dump({{"ok", false}, {"error", error}}));
}

constexpr const char* kNoReceiver = "Could not establish connection. Receiving end does not exist.";

// Offers the message `event` to each view in turn; the first listener reply
// counts. Without one, `heard` says whether any view had a listener.
struct Delivery {
    std::vector<std::uint64_t> views;
    std::string world, event;
    bool heard = false;
    std::function<void(std::optional<json> value, bool heard)> done;
};

void deliver_next(std::shared_ptr<Delivery> d) {
    if (d->views.empty()) return d->done(std::nullopt, d->heard);
    std::uint64_t first = d->views.front();
    d->views.erase(d->views.begin());
    shell::call_in_view(first, d->world, kDeliverBody, d->event, [d](std::optional<std::string> result) {
        if (result) {
            auto reply = json::parse(*result, nullptr, false);
            if (reply.is_object() && reply.contains("value")) return d->done(reply["value"], true);
            if (reply.is_object() && reply.value("heard", false)) d->heard = true;
        }
        deliver_next(d);
    });
}

void deliver_message(std::vector<std::uint64_t> views, std::string world, json event, shell::ExtensionReply reply) {
    event["receipt"] = true;
    auto d = std::make_shared<Delivery>();
    d->views = std::move(views);
    d->world = std::move(world);
    d->event = dump(event);
    d->done = [reply = std::move(reply)](std::optional<json> value, bool heard) {
        if (!heard) return answer_error(reply, kNoReceiver);
        answer_ok(reply, value.value_or(json()));
    };
    deliver_next(std::move(d));
}

// storage.onChanged for every page and content script of the extension.
void broadcast_change(ExtensionHost& host, const std::string& id, const std::string& area, const json& changes) {
    if (changes.empty()) return;
    const ExtensionHost::Extension* x = host.find(id);
    if (!x) return;
    std::string event = dump({{"type", "storage"}, {"area", area}, {"changes", changes}});
    for (std::uint64_t view : host.page_views(id)) shell::call_in_view(view, "", kDeliverBody, event);
    for (const TabInfo& tab : host.tabs().live_tabs(host.view_facts()))
        shell::call_in_view(tab.view, extension_world(x->host), kDeliverBody, event);
}

json sender_json(ExtensionHost& host, std::uint64_t view, const Sender& sender,
                 const shell::ExtensionMessage& message) {
    json out = {{"id", sender.id}, {"origin", message.origin}};
    if (sender.content_script) {
        if (auto tab = host.tabs().tab_of_view(view, host.view_facts())) {
            out["tab"] = tab_json(*tab);
            if (message.main) out["url"] = tab->url;
        }
        out["frameId"] = message.main ? 0 : -1;
    }
    return out;
}

std::optional<int> int_arg(const json& args, const char* name) {
    auto found = args.find(name);
    if (found == args.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<int>();
}

}  // namespace

std::optional<Sender> name_sender(const ExtensionHost& host, const shell::ExtensionMessage& message) {
    const std::string prefix = shell::channel::kExtensionWorldPrefix;
    if (!message.world.empty()) {
        if (!message.world.starts_with(prefix)) return std::nullopt;
        const ExtensionHost::Extension* x = host.find_by_host(message.world.substr(prefix.size()));
        if (!x) return std::nullopt;
        return Sender{x->id, true};
    }
    const std::string scheme = std::string(shell::kExtensionScheme) + "://";
    if (!message.origin.starts_with(scheme)) return std::nullopt;
    const ExtensionHost::Extension* x = host.find_by_host(message.origin.substr(scheme.size()));
    if (!x || x->base_url != message.origin + "/") return std::nullopt;
    return Sender{x->id, false};
}

void handle_extension_message(ExtensionHost& host, std::uint64_t view, const shell::ExtensionMessage& message,
                              shell::ExtensionReply reply) {
    auto sender = name_sender(host, message);
    if (!sender) return answer_error(reply, "This script may not use the extension API");
    auto doc = vyre::json::parse(message.body);
    if (!doc) return answer_error(reply, "A malformed request: " + doc.error());
    const json& request = doc->value;
    if (!request.is_object() || !request.contains("api") || !request["api"].is_string())
        return answer_error(reply, "A request names no API");
    const std::string api = request["api"].get<std::string>();
    const json args = request.contains("args") && request["args"].is_object() ? request["args"] : json::object();
    const std::string& id = sender->id;
    const ExtensionHost::Extension* x = host.find(id);

    if (api == "runtime.sendMessage") {
        json event = {{"type", "message"},
                      {"message", args.value("message", json())},
                      {"sender", sender_json(host, view, *sender, message)}};
        // A content script may run before the background's own scripts have.
        return host.when_background_ready(id, [&host, id, view, event = std::move(event), reply] {
            std::vector<std::uint64_t> targets;
            for (std::uint64_t v : host.page_views(id))
                if (v != view) targets.push_back(v);
            deliver_message(std::move(targets), "", event, reply);
        });
    }
    if (api == "runtime.missing") {
        std::string name = args.value("name", std::string());
        if (!name.empty() && host.first_report(id, name)) log(missing_line(id, name));
        return answer_ok(reply, json());
    }
    if (api == "console") {
        // Extension pages only; a content script's console is the site's.
        if (!sender->content_script)
            log(console_line(id, args.value("page", std::string()), args.value("level", std::string()),
                             args.value("text", std::string())));
        return answer_ok(reply, json());
    }
    if (api.starts_with("storage.")) {
        std::string area = args.value("area", std::string());
        Result<json> result = fail("no storage call " + api);
        bool changes = api != "storage.get";
        if (api == "storage.get") result = host.storage().get(id, area, args.value("keys", json()));
        if (api == "storage.set") result = host.storage().set(id, area, args.value("items", json()));
        if (api == "storage.remove") result = host.storage().remove(id, area, args.value("keys", json()));
        if (api == "storage.clear") result = host.storage().clear(id, area);
        if (!result) return answer_error(reply, result.error());
        if (!changes) return answer_ok(reply, *result);
        answer_ok(reply, json());
        return broadcast_change(host, id, area, *result);
    }
    // The rest is for the extension's pages alone, as content scripts lack them.
    if (sender->content_script) return answer_error(reply, api + " is not offered to content scripts");
    ViewLookup facts = host.view_facts();
    if (api == "tabs.query") return answer_ok(reply, [&] {
        json out = json::array();
        for (const TabInfo& tab : host.tabs().query(tab_query_from_json(args.value("queryInfo", json())), facts))
            out.push_back(tab_json(tab));
        return out;
    }());
    if (api == "tabs.get") {
        auto tab_id = int_arg(args, "tabId");
        auto tab = tab_id ? host.tabs().tab(*tab_id, facts) : std::nullopt;
        if (!tab) return answer_error(reply, "No tab with id: " + (tab_id ? std::to_string(*tab_id) : "?"));
        return answer_ok(reply, tab_json(*tab));
    }
    if (api == "tabs.sendMessage") {
        auto tab_id = int_arg(args, "tabId");
        auto tab = tab_id ? host.tabs().tab(*tab_id, facts) : std::nullopt;
        if (!tab || !x) return answer_error(reply, kNoReceiver);
        json event = {{"type", "message"},
                      {"message", args.value("message", json())},
                      {"sender", sender_json(host, view, *sender, message)}};
        return deliver_message({tab->view}, extension_world(x->host), std::move(event), reply);
    }
    if (api == "runtime.openOptionsPage") {
        if (!x || !x->manifest.options_page) return answer_error(reply, "Could not create an options page.");
        // On a later turn, once the answer has gone back to the page.
        shell::run_on_main([&app = host.app(), id] { open_extension_page_window(app, id, std::nullopt); });
        return answer_ok(reply, json());
    }
    if (api == "windows.getAll" || api == "windows.getCurrent" || api == "windows.get") {
        auto tabs = host.tabs().live_tabs(facts);
        bool focused = false;
        for (const TabInfo& t : tabs) focused = focused || facts(t.view).in_key_window;
        json window = window_json(tabs, focused, true);
        if (api == "windows.getAll") return answer_ok(reply, json::array({window}));
        if (api == "windows.get" && int_arg(args, "windowId").value_or(kWindowId) != kWindowId &&
            int_arg(args, "windowId").value_or(0) != -2)
            return answer_error(reply, "No window with id: " + std::to_string(*int_arg(args, "windowId")));
        return answer_ok(reply, window);
    }
    answer_error(reply, "The extension API has no " + api);
}

}  // namespace vyre::extensions
