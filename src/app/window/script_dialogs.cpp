#include "app/window/script_dialogs.h"

#include <array>

namespace vyre::window {
namespace {

struct Buttons {
    const char* first;
    const char* second;
};

// Indexed by UiLanguage.
constexpr std::array<Buttons, 5> kButtons{{
    {"OK", "Cancel"},
    {"好", "取消"},
    {"好", "取消"},
    {"OK", "Abbrechen"},
    {"OK", "Annuler"},
}};

}  // namespace

shell::Sheet script_dialog_sheet(const shell::ScriptDialogRequest& request, UiLanguage language) {
    const Buttons& b = kButtons.at(static_cast<std::size_t>(language));
    shell::Sheet sheet;
    sheet.message = request.message;
    sheet.scroll_message = true;
    sheet.buttons.emplace_back(b.first);
    if (request.kind != shell::ScriptDialogKind::Alert) sheet.buttons.emplace_back(b.second);
    if (request.kind == shell::ScriptDialogKind::Prompt) sheet.fields.push_back({"", request.default_text, false});
    return sheet;
}

shell::ScriptDialogAnswer script_dialog_answer(shell::ScriptDialogKind kind, const shell::SheetAnswer& answer) {
    shell::ScriptDialogAnswer out;
    bool first = answer.button == 0;
    if (kind == shell::ScriptDialogKind::Confirm) out.confirmed = first;
    if (kind == shell::ScriptDialogKind::Prompt && first) out.text = answer.texts.empty() ? "" : answer.texts.front();
    return out;
}

void install_script_dialogs(shell::Window& window) {
    shell::set_script_dialogs(window, [&window](const shell::ScriptDialogRequest& request,
                                                shell::ScriptDialogReply reply) {
        // The language is read anew for each dialog.
        shell::present_sheet(window, script_dialog_sheet(request, detect_ui_language()),
                             [kind = request.kind, reply](shell::SheetAnswer a) {
                                 reply.answer(script_dialog_answer(kind, a));
                             });
    });
}

}  // namespace vyre::window
