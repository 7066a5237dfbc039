// A page's alert, confirm and prompt as the program's own modal dialogs over
// the page's window, with buttons in the user's language.
#pragma once

#include <vector>

#include "app/window/dialog_rules.h"
#include "base/languages.h"
#include "base/url.h"
#include "shell/script_dialogs.h"
#include "shell/sheets.h"

namespace vyre::window {

// The page's message as plain text (a long one scrolls); alert has the first
// button alone, confirm and prompt a second one that Escape also chooses; a
// prompt has one field holding its default text. A frame other than the
// site's is named above the message and in the title; `offer_stop` adds a
// last button that stops the page's further dialogs.
shell::Sheet script_dialog_sheet(const shell::ScriptDialogRequest& request, UiLanguage language,
                                 const DialogAsker& asker = {DialogAsker::Kind::Site, ""}, bool offer_stop = false);

// What the page gets: confirm true and the prompt's text only for the first
// button; any other button, Escape or a closed window give false and null.
shell::ScriptDialogAnswer script_dialog_answer(shell::ScriptDialogKind kind, const shell::SheetAnswer& answer);

// Every alert, confirm and prompt of the window's pages, from now on; `site`
// holds the configured site's addresses, whose frames are not named.
void install_script_dialogs(shell::Window& window, std::vector<Url> site);

}  // namespace vyre::window
