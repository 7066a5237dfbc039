/*
 * Shows GTK message dialogs without running a loop for them and reports the outcome through a
 * callback. `present` builds the dialog and a state shared by the dialog and the returned handle.
 * A button, `close` and the destruction of the dialog all end in the state's `answer`, where a
 * null `dialog` marks the sheet as already answered. The queries at the end look through the
 * program's top-level windows and keep no record of their own.
 */
#include "shell/sheets.h"

#include "shell/native.h"

namespace vyre::shell {

struct SheetHandle::State {
    GtkWidget* dialog = nullptr;  // none once answered
    // This and `fields` point to widgets that the dialog owns, so both are cleared before it is
    // destroyed.
    GtkComboBoxText* choices = nullptr;
    std::vector<GtkEntry*> fields;
    std::function<void(SheetAnswer)> done;

    // The dialog goes first, so that `done` may show another at once.
    void answer(SheetAnswer a, bool destroying = false) {
        // Destroying the dialog emits "destroy", which calls this again through `on_destroy`. As
        // `dialog` is cleared first, that inner call stops here and `done` runs once.
        if (!dialog) return;
        GtkWidget* d = dialog;
        dialog = nullptr;
        choices = nullptr;
        fields.clear();
        // Moved to a local because the dialog may hold the last reference to this state when
        // nobody kept the handle; after the destroy below no member is touched.
        auto callback = std::move(done);
        // Skipped when called from the "destroy" handler, where the destruction is already under
        // way.
        if (!destroying) gtk_widget_destroy(d);
        if (callback) callback(a);
    }
};

namespace {

using State = SheetHandle::State;

// Button responses are their indexes, so the third button gives 2. GTK's own responses, such as
// the one for Escape or the close button, are negative and leave `button` at -1. The widgets are
// read before `answer`, which destroys them. Texts are gathered only for a real button, the choice
// for either.
void on_response(GtkDialog*, int response, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (!state->dialog) return;
    SheetAnswer a;
    if (response >= 0) a.button = response;
    if (state->choices) a.choice = gtk_combo_box_get_active(GTK_COMBO_BOX(state->choices));
    if (a.button >= 0)
        for (GtkEntry* field : state->fields) a.texts.emplace_back(gtk_entry_get_text(field));
    state->answer(a);
}

GtkWidget* message_area(GtkWidget* dialog) {
    return gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
}

// A long text in a scrolled, selectable label under the (empty) primary one.
void add_scrolled_message(GtkWidget* dialog, const std::string& text) {
    if (GList* children = gtk_container_get_children(GTK_CONTAINER(message_area(dialog)))) {
        gtk_widget_hide(GTK_WIDGET(children->data));  // the primary label
        g_list_free(children);
    }
    GtkWidget* label = gtk_label_new(nullptr);
    // Set as plain text, not markup: "<b>" in a page's message shows as those three characters.
    gtk_label_set_text(GTK_LABEL(label), text.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    // Breaks inside a word that is too long for a line. The scroller below never scrolls sideways,
    // so an unbroken word would otherwise widen the dialog.
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_selectable(GTK_LABEL(label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_can_focus(label, FALSE);  // the buttons keep the keys
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    // A short text gets just the height it needs; past the limit of 320 set below, the vertical
    // bar appears.
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled), 320);
    gtk_container_add(GTK_CONTAINER(scrolled), label);
    gtk_box_pack_start(GTK_BOX(message_area(dialog)), scrolled, TRUE, TRUE, 0);
    gtk_widget_show_all(scrolled);
}

// Entries are appended to `out` in the order of `fields`, and `on_response` reads them in that
// order, so `texts[i]` answers `fields[i]`. A field without a label leaves column 0 of its row
// empty, and its entry stays in column 1, in line with the others.
void add_fields(GtkWidget* dialog, const std::vector<SheetField>& fields, std::vector<GtkEntry*>& out) {
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const SheetField& f = fields[i];
        int row = static_cast<int>(i);
        if (!f.label.empty()) {
            GtkWidget* label = gtk_label_new(nullptr);
            gtk_label_set_text(GTK_LABEL(label), f.label.c_str());
            gtk_label_set_xalign(GTK_LABEL(label), 1);
            gtk_grid_attach(GTK_GRID(grid), label, 0, row, 1, 1);
        }
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_text(GTK_ENTRY(entry), f.text.c_str());
        if (!f.placeholder.empty()) gtk_entry_set_placeholder_text(GTK_ENTRY(entry), f.placeholder.c_str());
        gtk_entry_set_visibility(GTK_ENTRY(entry), !f.secret);
        // Return in an entry triggers the default response, which `present` sets to button 0.
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        gtk_widget_set_size_request(entry, 260, -1);
        gtk_widget_set_hexpand(entry, TRUE);
        gtk_grid_attach(GTK_GRID(grid), entry, 1, row, 1, 1);
        out.push_back(GTK_ENTRY(entry));
    }
    gtk_box_pack_start(GTK_BOX(message_area(dialog)), grid, FALSE, FALSE, 0);
    gtk_widget_show_all(grid);
}

bool is_return(guint key) { return key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter; }

// With a list to pick from, the arrow keys pick wherever the focus is, and
// Return answers the default button even on the list, which would otherwise
// open: a keyboard user picks and confirms without leaving the buttons.
gboolean on_key_press(GtkWidget* dialog, GdkEventKey* event, gpointer data) {
    auto* state = static_cast<State*>(data);
    // Without a list, GTK handles the keys as usual.
    if (!state->choices) return FALSE;
    GtkComboBox* combo = GTK_COMBO_BOX(state->choices);
    const guint key = event->keyval;
    if (key == GDK_KEY_Up || key == GDK_KEY_KP_Up || key == GDK_KEY_Down || key == GDK_KEY_KP_Down) {
        const int count = gtk_tree_model_iter_n_children(gtk_combo_box_get_model(combo), nullptr);
        const int step = key == GDK_KEY_Up || key == GDK_KEY_KP_Up ? -1 : 1;
        const int next = gtk_combo_box_get_active(combo) + step;
        // The pick stops at the ends instead of wrapping: with three choices, Down on index 2
        // gives 3 and is ignored, as is Up on 0, which gives -1. The key counts as handled even
        // then, so it does not move the focus.
        if (next >= 0 && next < count) gtk_combo_box_set_active(combo, next);
        return TRUE;
    }
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
    // The focus may sit on a widget inside the combo box rather than on the box itself, hence the
    // ancestor test.
    if (is_return(key) && focus && (focus == GTK_WIDGET(combo) || gtk_widget_is_ancestor(focus, GTK_WIDGET(combo)))) {
        gtk_window_activate_default(GTK_WINDOW(dialog));
        return TRUE;
    }
    return FALSE;
}

// Destroyed with its window, or by anyone else: answered as closed.
void on_destroy(GtkWidget*, gpointer data) { static_cast<State*>(data)->answer({}, true); }

}  // namespace

// An empty handle does nothing. Otherwise `done` runs before this returns, with no button, choice
// or texts, unless the sheet was answered earlier.
void SheetHandle::close() const {
    if (state_) state_->answer({});
}

namespace {

SheetHandle present(GtkWindow* parent, const Sheet& sheet, std::function<void(SheetAnswer)> done) {
    auto state = std::make_shared<State>();
    state->done = std::move(done);
    // The message goes in through "%s", so a percent sign in it is not read as a format. A
    // scrolled message leaves the primary text empty and gets its own label below.
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               sheet.warning ? GTK_MESSAGE_WARNING : GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                               sheet.scroll_message ? "" : sheet.message.c_str());
    if (!sheet.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), sheet.title.c_str());
    if (sheet.scroll_message) add_scrolled_message(dialog, sheet.message);
    if (!sheet.detail.empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", sheet.detail.c_str());
    // Each button's index is its response number, which `on_response` hands back as `button`.
    for (std::size_t i = 0; i < sheet.buttons.size(); ++i)
        gtk_dialog_add_button(GTK_DIALOG(dialog), sheet.buttons[i].c_str(), int(i));
    if (!sheet.buttons.empty()) gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
    if (!sheet.choices.empty()) {
        GtkWidget* combo = gtk_combo_box_text_new();
        for (const std::string& choice : sheet.choices)
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), choice.c_str());
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
        gtk_widget_set_size_request(combo, 260, -1);
        gtk_box_pack_start(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), combo, FALSE,
                           FALSE, 0);
        gtk_widget_show(combo);
        state->choices = GTK_COMBO_BOX_TEXT(combo);
    }
    if (!sheet.fields.empty()) add_fields(dialog, sheet.fields, state->fields);
    state->dialog = dialog;
    // The dialog holds the state as long as it lives.
    g_object_set_data_full(G_OBJECT(dialog), "vyre-sheet", new std::shared_ptr<State>(state),
                           [](gpointer d) { delete static_cast<std::shared_ptr<State>*>(d); });
    // The handlers get a bare pointer. It stays valid because the reference attached above is
    // dropped only when the dialog is finalized, after "destroy" has been emitted.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), state.get());
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_destroy), state.get());
    g_signal_connect(dialog, "key-press-event", G_CALLBACK(on_key_press), state.get());
    gtk_widget_show(dialog);
    // The first field takes the focus, else the first button, so that typing or Return works at
    // once. With neither, GTK's own choice stands.
    if (!state->fields.empty())
        gtk_widget_grab_focus(GTK_WIDGET(state->fields.front()));
    else if (GtkWidget* first = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), 0))
        gtk_widget_grab_focus(first);
    return SheetHandle(state);
}

}  // namespace

SheetHandle present_sheet(Window& window, const Sheet& sheet, std::function<void(SheetAnswer)> done) {
    return present(native_window(window), sheet, std::move(done));
}

SheetHandle present_sheet(const Sheet& sheet, std::function<void(SheetAnswer)> done) {
    return present(nullptr, sheet, std::move(done));
}

namespace {

// Every showing window of the process for which `test` holds; menus and
// tooltips are not windows of their own here.
template <typename Test>
bool any_toplevel_shown(Test test) {
    // The list is ours to free, but its windows are not referenced, so `test` must not destroy
    // any.
    GList* all = gtk_window_list_toplevels();
    bool found = false;
    for (GList* it = all; it && !found; it = it->next) {
        GtkWindow* w = GTK_WINDOW(it->data);
        found = gtk_window_get_window_type(w) == GTK_WINDOW_TOPLEVEL && gtk_widget_get_visible(GTK_WIDGET(w)) &&
                test(w);
    }
    g_list_free(all);
    return found;
}

}  // namespace

// Goes by GTK's transient parent, which `present` sets through the dialog's constructor. Any other
// visible top-level window that is transient for this one counts as well.
bool has_sheet(const Window& window) {
    GtkWindow* parent = native_window(window);
    return any_toplevel_shown([parent](GtkWindow* w) { return gtk_window_get_transient_for(w) == parent; });
}

// Sheets count here with or without a parent window, as `present` makes them all modal.
bool modal_window_shown() {
    return any_toplevel_shown([](GtkWindow* w) { return gtk_window_get_modal(w) != FALSE; });
}

}  // namespace vyre::shell
