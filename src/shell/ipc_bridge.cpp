#include "shell/ipc_bridge.h"

#include "shell/app.h"
#include "shell/ipc.h"
#include "shell/ipc_message.h"
#include "shell/main_thread.h"
#include "shell/native.h"
#include "shell/page_channel.h"

namespace vyre::shell {

using nlohmann::json;

// Holds the engine's message, one reference, until the answer is sent.
struct Reply::State {
    State(App* a, std::string l, WebKitUserMessage* m, std::int64_t i)
        : app(a), label(std::move(l)), message(WEBKIT_USER_MESSAGE(g_object_ref(m))), id(i) {}
    // The last copy may go on a worker thread; the engine's object goes on
    // the main thread, and a command that never answered rejects.
    ~State() {
        run_on_main([app = app, label = std::move(label), message = message, id = id, answered = answered] {
            if (!answered) send(app, label, message, envelope(id, false, "no answer"));
            g_object_unref(message);
        });
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    static std::string envelope(std::int64_t id, bool ok, json payload) {
        json e = {{"id", id}, {"ok", ok}, {ok ? "value" : "error", std::move(payload)}};
        return e.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    // A page that has gone gets nothing.
    static void send(App* app, const std::string& label, WebKitUserMessage* message, const std::string& text) {
        if (!app->window(label)) return;
        webkit_user_message_send_reply(message,
                                       webkit_user_message_new(channel::kAnswer, g_variant_new_string(text.c_str())));
    }

    App* app;
    std::string label;
    WebKitUserMessage* message;
    std::int64_t id;
    bool answered = false;
};

void Reply::resolve(json value) const { send(true, std::move(value)); }

void Reply::reject(const std::string& message) const { send(false, message); }

void Reply::send(bool ok, json payload) const {
    run_on_main([state = state_, ok, payload = std::move(payload)]() mutable {
        if (state->answered) return;
        state->answered = true;
        State::send(state->app, state->label, state->message, State::envelope(state->id, ok, std::move(payload)));
    });
}

namespace {

// Nothing when the parameters are not the channel's (xsssb).
std::optional<InvokeMessage> read_message(GVariant* params) {
    if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE(channel::kInvokeType))) return std::nullopt;
    gint64 id = 0;
    const char* command = nullptr;
    const char* arguments = nullptr;
    const char* origin = nullptr;
    gboolean main = FALSE;
    g_variant_get(params, "(x&s&s&sb)", &id, &command, &arguments, &origin, &main);
    return InvokeMessage{id, command, arguments, origin, main != FALSE};
}

// TRUE tells the engine the message is ours and its answer will come.
gboolean on_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    if (g_strcmp0(webkit_user_message_get_name(message), channel::kInvoke) != 0) return FALSE;
    auto* window = static_cast<Window*>(data);
    App& app = window->app();
    auto decision =
        decide_invocation(read_message(webkit_user_message_get_parameters(message)), window->label(), app.access());
    Reply reply(std::make_shared<Reply::State>(&app, window->label(), message, decision.id));
    if (!decision.invocation) {
        reply.reject(decision.invocation.error());
        return TRUE;
    }
    app.invoke(*window, *decision.invocation, reply);
    return TRUE;
}

}  // namespace

void install_ipc_bridge(Window& window) {
    g_signal_connect(native_view(window), "user-message-received", G_CALLBACK(on_message), &window);
}

}  // namespace vyre::shell
