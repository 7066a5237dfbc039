/*
 * Builds modal GTK message dialogs with an accept and a cancel button, runs them in a nested main
 * loop and turns the response into a result. Both entry points share question_dialog, which
 * returns a dialog not yet shown that its caller must run and then destroy.
 */
#include "shell/dialogs.h"

#include "shell/native.h"

namespace vyre::shell {
namespace {

GtkWidget* question_dialog(GtkWindow* parent, const Question& question) {
    GtkMessageType type = question.kind == Question::Kind::Warning ? GTK_MESSAGE_WARNING : GTK_MESSAGE_QUESTION;
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", question.title.c_str());
    // The "%s" keeps a percent sign in the text, such as "50% done", from being read as a format.
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", question.text.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), question.accept.c_str(), GTK_RESPONSE_ACCEPT);
    gtk_dialog_add_button(GTK_DIALOG(dialog), question.cancel.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    return dialog;
}

}  // namespace

bool ask(Window* parent, const Question& question) {
    GtkWidget* dialog = question_dialog(parent ? native_window(*parent) : nullptr, question);
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Escape and closing the window give other responses, so they count as a refusal.
    return response == GTK_RESPONSE_ACCEPT;
}

TextAnswer ask_for_text(Window& parent, const Question& question, const std::string& placeholder) {
    GtkWidget* dialog = question_dialog(native_window(parent), question);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry), placeholder.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_widget_set_size_request(entry, 340, 24);
    gtk_box_pack_start(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), entry, FALSE, FALSE,
                       0);
    gtk_widget_show(entry);
    gtk_widget_grab_focus(entry);
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    // The entry owns this text, so it is copied into the answer before the dialog is destroyed.
    TextAnswer answer{response == GTK_RESPONSE_ACCEPT, gtk_entry_get_text(GTK_ENTRY(entry))};
    gtk_widget_destroy(dialog);
    return answer;
}

}  // namespace vyre::shell
