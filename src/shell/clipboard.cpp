/*
 * Hands GTK the length with the text, as a string_view need not end in a null byte.
 */
#include "shell/clipboard.h"

#include <gtk/gtk.h>

namespace vyre::shell {

void copy_text(std::string_view text) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.data(), static_cast<gint>(text.size()));
}

}  // namespace vyre::shell
