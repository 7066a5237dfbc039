/*
 * Takes over a web view's alert, confirm and prompt dialogs and lets them be answered later. One
 * Hook per view ties the three signal handlers together: a message from the web process leaves the
 * asking frame's origin in it, each committed load raises its page count, and the dialog signal
 * turns both into a request for the `show` callback. The origin has to arrive before its dialog.
 * The reply's shared state keeps the dialog referenced until it is answered or the last copy goes.
 */
#include "shell/script_dialogs.h"

#include <utility>

#include "shell/native.h"
#include "shell/page_channel.h"

namespace vyre::shell {

struct ScriptDialogReply::State {
    WebKitScriptDialog* dialog = nullptr;  // none once answered

    // The pointer is taken out first, so a second answer, or the destructor after an answer, finds
    // none and returns. A null `a` sets nothing before closing.
    void close(const ScriptDialogAnswer* a) {
        if (!dialog) return;
        WebKitScriptDialog* d = std::exchange(dialog, nullptr);
        if (a) {
            WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(d);
            if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(d, a->confirmed);
            // A missing text is left unset, while an empty one is set, so the page can tell ""
            // from null.
            if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && a->text) webkit_script_dialog_prompt_set_text(d, a->text->c_str());
        }
        webkit_script_dialog_close(d);
        webkit_script_dialog_unref(d);
    }
    ~State() { close(nullptr); }
};

void ScriptDialogReply::answer(const ScriptDialogAnswer& a) const { state_->close(&a); }

namespace {

using Show = std::function<void(const ScriptDialogRequest&, ScriptDialogReply)>;

struct Hook {
    Show show;
    std::optional<std::string> asker;  // told just before the engine's request
    std::uint64_t page = 0;
};

gboolean on_asker(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    if (g_strcmp0(webkit_user_message_get_name(message), channel::kDialogAsker) != 0) return FALSE;
    auto* hook = static_cast<Hook*>(data);
    GVariant* params = webkit_user_message_get_parameters(message);
    // Cleared before the type is checked, so a malformed or empty origin leaves none instead of an
    // older one.
    hook->asker.reset();
    if (params && g_variant_is_of_type(params, G_VARIANT_TYPE(channel::kDialogAskerType)))
        if (const char* origin = g_variant_get_string(params, nullptr); *origin) hook->asker = origin;
    return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) ++static_cast<Hook*>(data)->page;
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    ScriptDialogRequest request;
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT: request.kind = ScriptDialogKind::Alert; break;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM: request.kind = ScriptDialogKind::Confirm; break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT: request.kind = ScriptDialogKind::Prompt; break;
        default: return FALSE;
    }
    if (const char* message = webkit_script_dialog_get_message(dialog)) request.message = message;
    if (request.kind == ScriptDialogKind::Prompt)
        if (const char* text = webkit_script_dialog_prompt_get_default_text(dialog)) request.default_text = text;
    auto* hook = static_cast<Hook*>(data);
    // Used up by this dialog: the next one, if no message precedes it, gets no origin instead of
    // this one's.
    request.frame_origin = std::exchange(hook->asker, std::nullopt);
    request.page = hook->page;
    auto state = std::make_shared<ScriptDialogReply::State>();
    // The page waits until it is closed, whenever that is.
    state->dialog = webkit_script_dialog_ref(dialog);
    hook->show(request, ScriptDialogReply(state));
    return TRUE;
}

}  // namespace

void set_script_dialogs(Window& window, Show show) {
    WebKitWebView* view = native_view(window);
    if (auto* old = static_cast<Hook*>(g_object_get_data(G_OBJECT(view), "vyre-script-dialogs"))) {
        // Only the callback changes on a second call; connecting the signals again would run each
        // handler twice.
        old->show = std::move(show);
        return;
    }
    auto* held = new Hook{std::move(show), std::nullopt, 0};
    g_object_set_data_full(G_OBJECT(view), "vyre-script-dialogs", held,
                           +[](gpointer d) { delete static_cast<Hook*>(d); });
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), held);
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_asker), held);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), held);
}

}  // namespace vyre::shell
