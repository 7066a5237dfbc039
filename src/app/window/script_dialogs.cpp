/*
 * Shows a page's alert, confirm and prompt requests as sheets on its window and turns the pressed
 * button into the page's answer. The installed handler and the callbacks of its sheets share one
 * PageDialogs, which records the current page's run of dialogs and whether the user stopped them.
 * A request from a new page starts that record afresh. Button order ties the parts together: the
 * sheet builder sets it, and both the answer and the stop check read buttons by index.
 */
#include "app/window/script_dialogs.h"

#include <chrono>
#include <memory>

#include "app/window/visibility.h"
#include "base/ui_texts.h"
#include "shell/main_thread.h"

namespace vyre::window {
namespace {

// A steady clock does not jump when the system time is changed; its values have meaning only as
// differences from one another.
std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One window's dialogs: the run of the page that asks, and whether the user
// stopped that page's dialogs.
struct PageDialogs {
    std::uint64_t page = 0;
    DialogRun run;
    bool stopped = false;
};

}  // namespace

shell::Sheet script_dialog_sheet(const shell::ScriptDialogRequest& request, UiLanguage language,
                                 const DialogAsker& asker, bool offer_stop) {
    shell::Sheet sheet;
    sheet.message = request.message;
    sheet.scroll_message = true;
    if (asker.kind == DialogAsker::Kind::Other)
        sheet.detail = ui_text(TextId::OtherFrameSays, language, {asker.origin});
    if (asker.kind == DialogAsker::Kind::Unknown) sheet.detail = ui_text(TextId::UnknownFrameSays, language);
    // The title repeats the origin note, so it is set only after both branches above have had
    // their chance to fill the detail.
    sheet.title = sheet.detail;
    // OK must stay first, since script_dialog_answer takes index 0 as consent, and the stop button
    // last, since the handler finds it by the button count.
    sheet.buttons.emplace_back(ui_text(TextId::Ok, language));
    if (request.kind != shell::ScriptDialogKind::Alert) sheet.buttons.emplace_back(ui_text(TextId::Cancel, language));
    if (offer_stop) sheet.buttons.emplace_back(ui_text(TextId::StopDialogs, language));
    if (request.kind == shell::ScriptDialogKind::Prompt) sheet.fields.push_back({"", request.default_text, false, ""});
    return sheet;
}

shell::ScriptDialogAnswer script_dialog_answer(shell::ScriptDialogKind kind, const shell::SheetAnswer& answer) {
    shell::ScriptDialogAnswer out;
    // Cancel and the stop button both count as a refusal. For a prompt, OK on an empty field gives
    // an empty text, whereas a refusal leaves the text unset.
    bool first = answer.button == 0;
    if (kind == shell::ScriptDialogKind::Confirm) out.confirmed = first;
    if (kind == shell::ScriptDialogKind::Prompt && first) out.text = answer.texts.empty() ? "" : answer.texts.front();
    return out;
}

void install_script_dialogs(shell::Window& window, std::vector<Url> site) {
    // Shared ownership keeps the record alive for a sheet's callback even if the handler has been
    // dropped in the meantime.
    auto state = std::make_shared<PageDialogs>();
    shell::set_script_dialogs(window, [&window, state, site = std::move(site)](const shell::ScriptDialogRequest& request,
                                                                              shell::ScriptDialogReply reply) {
        // This reset comes before the stopped check, so a stop chosen on one page does not silence
        // the next one.
        if (request.page != state->page) *state = PageDialogs{request.page, {}, false};
        if (state->stopped) {
            // Answered as cancelled, once the engine's request has returned.
            shell::run_after(std::chrono::milliseconds(0), [reply] { reply.answer({}); });
            return;
        }
        state->run = dialog_begun(state->run, now_ms());
        bool offer_stop = offers_stop(state->run);
        // A page that asks before its window first shows would wait unseen.
        show_and_focus_window(window);
        // The language is read anew for each dialog.
        shell::Sheet sheet = script_dialog_sheet(request, detect_ui_language(),
                                                 dialog_asker(site, request.frame_origin), offer_stop);
        // A confirm with the stop button has three buttons, so stop is 2; for an alert it is 1.
        // Without the offer it is -1, which the callback tests for.
        int stop = offer_stop ? static_cast<int>(sheet.buttons.size()) - 1 : -1;
        shell::present_sheet(window, sheet, [kind = request.kind, page = request.page, reply, state, stop](
                                                shell::SheetAnswer a) {
            // The window may have moved on to another page while the sheet was open. A late answer
            // then leaves the new page's run and stop flag alone, but the reply is still given.
            if (state->page == page) {
                state->run = dialog_answered(state->run, now_ms());
                if (stop >= 0 && a.button == stop) state->stopped = true;
            }
            reply.answer(script_dialog_answer(kind, a));
        });
    });
}

}  // namespace vyre::window
