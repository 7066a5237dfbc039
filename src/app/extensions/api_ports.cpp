// ports: runtime.connect and tabs.connect, long-lived channels between the
// extension's scripts. Native code keeps each end as a world of a view and
// relays what one side posts to the other, in order.
#include "app/extensions/api_groups.h"
#include "app/extensions/content_scripts.h"
#include "shell/extension_view.h"

namespace vyre::extensions {

using nlohmann::json;

namespace {

PortEnd end_of(const ApiCall& call) { return {call.view, call.message.world}; }

void tell(const std::vector<PortNotice>& notices) {
    for (const PortNotice& notice : notices) {
        json event = {{"type", "port"}, {"op", "disconnect"}, {"port", notice.port}};
        if (notice.reached_nobody) event["error"] = kNoReceiver;
        shell::call_in_view(notice.end.view, notice.end.world, kDeliverBody, dump(event));
    }
}

// An end that does not take what it is sent (its view or its document has
// gone since) leaves the port.
void relay(ExtensionHost& host, int port, const PortEnd& to, const std::string& text) {
    shell::call_in_view(to.view, to.world, kDeliverBody, text, [&host, port, to](std::optional<std::string> taken) {
        if (!taken) tell(host.ports().close(port, to));
    });
}

// The opener learns its port's id before any end can talk back, then each
// of `ends` is offered the port.
void start(ExtensionHost& host, int port, const std::vector<PortEnd>& ends, const json& offer,
           const shell::ExtensionReply& reply) {
    reply(dump({{"ok", true}, {"value", port}}));
    tell(host.ports().offer(port, ends));
    std::string text = dump(offer);
    for (const PortEnd& end : ends)
        shell::call_in_view(end.view, end.world, kDeliverBody, text, [&host, port, end](std::optional<std::string> heard) {
            tell(host.ports().answered(port, end, heard.has_value()));
        });
}

json offer_event(const ApiCall& call, int port) {
    auto name = call.args.find("name");
    return {{"type", "port"},
            {"op", "connect"},
            {"port", port},
            {"name", name != call.args.end() && name->is_string() ? name->get<std::string>() : ""},
            {"sender", sender_json(call)}};
}

}  // namespace

bool ports_api(ApiCall& call) {
    ExtensionHost& host = call.host;
    if (call.api == "runtime.connect") {
        // Native code reaches a tab's top frame alone, so a port from a frame
        // could never hear back.
        if (call.sender.content_script && !call.message.main) {
            call.fail("Ports reach a tab's top frame only");
            return true;
        }
        PortEnd opener = end_of(call);
        int port = host.ports().open(opener);
        // A content script may run before the background's own scripts have.
        host.when_background_ready(call.sender.id, [&host, id = call.sender.id, port, opener,
                                                    offer = offer_event(call, port), reply = call.reply] {
            if (!host.ports().has(port)) return;  // its document went first
            std::vector<PortEnd> ends;
            for (std::uint64_t view : host.page_views(id))
                if (view != opener.view) ends.push_back({view, ""});
            start(host, port, ends, offer, reply);
        });
        return true;
    }
    if (call.api == "tabs.connect" && !call.sender.content_script) {
        auto tab_id = call.int_arg("tabId");
        auto tab = tab_id ? host.tabs().tab(*tab_id, host.view_facts()) : std::nullopt;
        std::vector<PortEnd> ends;
        if (tab && call.int_arg("frameId").value_or(0) == 0)
            ends.push_back({tab->view, extension_world(call.extension.host)});
        int port = host.ports().open(end_of(call));
        start(host, port, ends, offer_event(call, port), call.reply);
        return true;
    }
    if (call.api == "port.post" || call.api == "port.disconnect") {
        auto port = call.int_arg("port");
        if (!port) {
            call.fail("A port message names no port");
            return true;
        }
        if (call.api == "port.disconnect") {
            tell(host.ports().close(*port, end_of(call)));
        } else {
            json event = {
                {"type", "port"}, {"op", "message"}, {"port", *port}, {"message", call.args.value("message", json())}};
            std::string text = dump(event);
            auto peers = host.ports().peers(*port, end_of(call));
            // A document the back-forward cache brings back still holds the
            // ports that closed as it left: they learn it at their first use.
            if (peers.empty()) tell({{*port, end_of(call), false}});
            for (const PortEnd& to : peers) relay(host, *port, to, text);
        }
        call.ok();
        return true;
    }
    return false;
}

void ports_document_gone(ExtensionHost& host, std::uint64_t view) { tell(host.ports().close_view(view)); }

}  // namespace vyre::extensions
