#include "shell/ipc_bridge.h"

#include <jsc/jsc.h>

#include "shell/app.h"
#include "shell/embedded_scripts.h"
#include "shell/ipc.h"
#include "shell/main_thread.h"

namespace vyre::shell {

using nlohmann::json;

// Holds the engine's reply object, one reference, until the answer is sent.
struct Reply::State {
    State(App* a, std::string l, WebKitScriptMessageReply* r, json i)
        : app(a), label(std::move(l)), reply(webkit_script_message_reply_ref(r)), id(std::move(i)) {}
    ~State() { webkit_script_message_reply_unref(reply); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    App* app;
    std::string label;
    WebKitScriptMessageReply* reply;
    json id;
    bool answered = false;
};

namespace {

// The engine's context of a message dies with its handler, and answers come
// later; they are made in one context of our own, on the main thread.
JSCContext* reply_context() {
    static JSCContext* context = jsc_context_new();
    return context;
}

}  // namespace

void Reply::resolve(json value) const { send(true, std::move(value)); }

void Reply::reject(const std::string& message) const { send(false, message); }

void Reply::send(bool ok, json payload) const {
    auto state = state_;
    run_on_main([state, ok, payload = std::move(payload)] {
        if (state->answered) return;
        state->answered = true;
        // The page may have gone while a worker ran.
        if (!state->app->window(state->label)) return;
        json envelope = {{"id", state->id}, {"ok", ok}, {ok ? "value" : "error", payload}};
        std::string text = envelope.dump(-1, ' ', false, json::error_handler_t::replace);
        JSCValue* value = jsc_value_new_string(reply_context(), text.c_str());
        webkit_script_message_reply_return_value(state->reply, value);
        g_object_unref(value);
    });
}

namespace {

std::string json_literal(const std::string& text) {
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string replace_once(std::string text, std::string_view from, const std::string& to) {
    if (auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// What a message must hold; anything else is refused before it gets near a command.
struct Message {
    json id;
    std::string command;
    json args;
    Caller caller;
};

std::optional<Message> read_message(JSCValue* value, const std::string& label, std::string& error) {
    gchar* text = jsc_value_to_json(value, 0);
    json outer = text ? json::parse(text, nullptr, false) : json();
    g_free(text);
    if (!outer.is_object() || !outer.contains("payload") || !outer["payload"].is_string() ||
        !outer.contains("origin") || !outer["origin"].is_string() || !outer.contains("main") ||
        !outer["main"].is_boolean()) {
        error = "malformed message";
        return std::nullopt;
    }
    json payload = json::parse(outer["payload"].get<std::string>(), nullptr, false);
    if (!payload.is_object() || !payload.contains("cmd") || !payload["cmd"].is_string()) {
        error = "malformed command";
        return std::nullopt;
    }
    Message m;
    m.id = payload.contains("id") ? payload["id"] : json();
    if (!m.id.is_number_integer()) m.id = nullptr;
    m.command = payload["cmd"].get<std::string>();
    m.args = payload.contains("args") ? payload["args"] : json::object();
    if (m.args.is_null()) m.args = json::object();
    if (!m.args.is_object()) {
        error = "the arguments of " + m.command + " are not an object";
        return std::nullopt;
    }
    m.caller = {label, outer["origin"].get<std::string>(), outer["main"].get<bool>()};
    return m;
}

struct BridgeData {
    App* app;
    std::string label;
};

// TRUE tells the engine the message is ours and its answer will come.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* raw, gpointer data) {
    auto* bridge = static_cast<BridgeData*>(data);
    App& app = *bridge->app;
    Window* window = app.window(bridge->label);
    std::string error;
    auto message = read_message(value, bridge->label, error);
    auto state = std::make_shared<Reply::State>(&app, bridge->label, raw, message ? message->id : json());
    Reply reply(state);
    if (!window) return TRUE;
    if (!message) {
        reply.reject(error);
    } else if (!app.access().allows(message->caller, message->command)) {
        reply.reject("Command " + message->command + " not allowed");
    } else {
        app.invoke(*window, Invocation{message->command, std::move(message->args)}, reply);
    }
    return TRUE;
}

}  // namespace

void install_ipc_bridge(WebKitUserContentManager* scripts, App& app, const std::string& label) {
    WebKitUserScript* relay =
        webkit_user_script_new_for_world(std::string(embedded::script_ipc_relay()).c_str(),
                                         WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts, relay);
    webkit_user_script_unref(relay);

    std::string page_side =
        replace_once(std::string(embedded::script_ipc()), "__LABEL__", json_literal(label));
    WebKitUserScript* ipc = webkit_user_script_new(page_side.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts, ipc);
    webkit_user_script_unref(ipc);

    webkit_user_content_manager_register_script_message_handler_with_reply(scripts, kBridgeHandler, kBridgeWorld);
    auto* data = new BridgeData{&app, label};
    g_signal_connect_data(scripts, "script-message-with-reply-received::vyreBridge", G_CALLBACK(on_message), data,
                          [](gpointer d, GClosure*) { delete static_cast<BridgeData*>(d); },
                          GConnectFlags(0));
}

}  // namespace vyre::shell
