// A page's alert, confirm and prompt as the program's own modal dialogs over
// the page's window, with buttons in the user's language.
#pragma once

#include "base/languages.h"
#include "shell/script_dialogs.h"
#include "shell/sheets.h"

namespace vyre::window {

// The page's message as plain text (a long one scrolls); alert has the first
// button alone, confirm and prompt a second one that Escape also chooses; a
// prompt has one field holding its default text.
shell::Sheet script_dialog_sheet(const shell::ScriptDialogRequest& request, UiLanguage language);

// What the page gets: confirm true and the prompt's text only for the first
// button; a second button, Escape or a closed window give false and null.
shell::ScriptDialogAnswer script_dialog_answer(shell::ScriptDialogKind kind, const shell::SheetAnswer& answer);

// Every alert, confirm and prompt of the window's pages, from now on.
void install_script_dialogs(shell::Window& window);

}  // namespace vyre::window
