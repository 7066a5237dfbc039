#include "shell/ipc_bridge.h"

#include "base/url.h"
#include "shell/app.h"
#include "shell/ipc.h"
#include "shell/ipc_message.h"
#include "shell/main_thread.h"
#include "shell/native.h"
#include "shell/page_channel.h"
#include "shell/view_documents.h"

namespace vyre::shell {

using nlohmann::json;

namespace {

// Holds one reference to the engine's message until its answer is sent,
// and lets it go on the main thread whatever thread drops the last copy.
class EngineMessage {
public:
    EngineMessage(App* app, std::string label, WebKitUserMessage* message)
        : app_(app), label_(std::move(label)), message_(WEBKIT_USER_MESSAGE(g_object_ref(message))) {}
    EngineMessage(const EngineMessage&) = delete;
    EngineMessage& operator=(const EngineMessage&) = delete;

    // `unanswered` is the text sent when nothing answered; none sends an
    // empty answer, which the page reads as "no answer".
    void release(std::optional<std::string> unanswered) {
        run_on_main([app = app_, label = std::move(label_), message = message_, answered = answered_,
                     unanswered = std::move(unanswered)] {
            if (!answered) send(app, label, message, unanswered);
            g_object_unref(message);
        });
    }

    // The first answer counts; a page that has gone gets nothing. Main thread.
    void answer(const std::string& text) {
        if (answered_) return;
        answered_ = true;
        send(app_, label_, message_, text);
    }

private:
    static void send(App* app, const std::string& label, WebKitUserMessage* message,
                     const std::optional<std::string>& text) {
        if (!app->window(label)) return;
        webkit_user_message_send_reply(
            message, webkit_user_message_new(channel::kAnswer, text ? g_variant_new_string(text->c_str()) : nullptr));
    }

    App* app_;
    std::string label_;
    WebKitUserMessage* message_;
    bool answered_ = false;
};

std::string envelope(std::int64_t id, bool ok, json payload) {
    json e = {{"id", id}, {"ok", ok}, {ok ? "value" : "error", std::move(payload)}};
    return e.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

// A command that never answered rejects.
struct Reply::State {
    State(App* a, std::string l, WebKitUserMessage* m, std::int64_t i) : message(a, std::move(l), m), id(i) {}
    ~State() { message.release(envelope(id, false, "no answer")); }
    EngineMessage message;
    std::int64_t id;
};

// A message that never answered gets no text, so the page's promise rejects.
struct MessageReply::State {
    State(App* a, std::string l, WebKitUserMessage* m) : message(a, std::move(l), m) {}
    ~State() { message.release(std::nullopt); }
    EngineMessage message;
};

void Reply::resolve(json value) const { send(true, std::move(value)); }

void Reply::reject(const std::string& message) const { send(false, message); }

void Reply::send(bool ok, json payload) const {
    run_on_main([state = state_, ok, payload = std::move(payload)]() mutable {
        state->message.answer(envelope(state->id, ok, std::move(payload)));
    });
}

void MessageReply::send(std::string text) const {
    run_on_main([state = state_, text = std::move(text)] { state->message.answer(text); });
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

// A text for one of the window's handlers. One that the window lacks, or
// parameters that are not the channel's, get the empty answer.
void on_page_message(Window& window, WebKitUserMessage* message) {
    MessageReply reply(std::make_shared<MessageReply::State>(&window.app(), window.label(), message));
    GVariant* params = webkit_user_message_get_parameters(message);
    if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE(channel::kMessageType))) return;
    const char* name = nullptr;
    const char* body = nullptr;
    const char* origin = nullptr;
    gboolean main = FALSE;
    g_variant_get(params, "(&s&s&sb)", &name, &body, &origin, &main);
    const MessageHandler* handler = window.message_handler(name);
    if (!handler) return;
    // A copy: the handler may replace itself while it runs.
    MessageHandler run = *handler;
    run(window, PageMessage{body, origin, main != FALSE}, reply);
}

// TRUE tells the engine the message is ours and its answer will come.
gboolean on_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    auto* window = static_cast<Window*>(data);
    if (receive_extension_message(window->app(), native_view(*window), message)) return TRUE;
    if (g_strcmp0(webkit_user_message_get_name(message), channel::kMessage) == 0) {
        on_page_message(*window, message);
        return TRUE;
    }
    if (g_strcmp0(webkit_user_message_get_name(message), channel::kInvoke) != 0) return FALSE;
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

bool page_may_command(Window& window, std::string_view command) {
    auto document = committed_document(native_view(window));
    auto url = document ? Url::parse(*document) : std::nullopt;
    return url && window.app().access().allows(Caller{window.label(), url->origin(), true}, command);
}

}  // namespace vyre::shell
