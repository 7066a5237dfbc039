#include "shell/script_dialogs.h"

#include <utility>

#include "shell/native.h"

namespace vyre::shell {

struct ScriptDialogReply::State {
    WebKitScriptDialog* dialog = nullptr;  // none once answered

    void close(const ScriptDialogAnswer* a) {
        if (!dialog) return;
        WebKitScriptDialog* d = std::exchange(dialog, nullptr);
        if (a) {
            WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(d);
            if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(d, a->confirmed);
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
    auto state = std::make_shared<ScriptDialogReply::State>();
    // The page waits until it is closed, whenever that is.
    state->dialog = webkit_script_dialog_ref(dialog);
    (*static_cast<Show*>(data))(request, ScriptDialogReply(state));
    return TRUE;
}

}  // namespace

void set_script_dialogs(Window& window, Show show) {
    WebKitWebView* view = native_view(window);
    if (auto* old = static_cast<Show*>(g_object_get_data(G_OBJECT(view), "vyre-script-dialogs"))) {
        *old = std::move(show);
        return;
    }
    auto* held = new Show(std::move(show));
    g_object_set_data_full(G_OBJECT(view), "vyre-script-dialogs", held,
                           +[](gpointer d) { delete static_cast<Show*>(d); });
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), held);
}

}  // namespace vyre::shell
