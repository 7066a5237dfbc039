/*
 * Answers the page commands that the shell itself offers, by acting on the calling window through
 * GTK or the Window methods. Each body first reads the arguments it needs, rejects the call if one
 * is unusable, and otherwise acts and resolves. Link opening goes through the opener plug-in, if
 * the application was built with one. The table only maps names to bodies; whether a page may call
 * them is not checked here.
 */
#include "shell/builtin_commands.h"

#include "shell/app.h"
#include "shell/ipc_args.h"
#include "shell/native.h"
#include "shell/plugins.h"

namespace vyre::shell {
namespace {

// The page's call carries no GDK event, so the pointer's present position on the screen stands in
// for it, with button 1 as the one being held.
void start_dragging(Window& w) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(native_window(w))));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    // A display without a seat or pointer has nothing to drag with; the command still resolves.
    if (!pointer) return;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(native_window(w), 1, x, y, GDK_CURRENT_TIME);
}

bool prefers_dark() {
    gboolean dark = FALSE;
    gchar* theme = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme,
                 nullptr);
    // Either sign is enough: the preference flag, or a theme name such as "Adwaita-dark". The name
    // may be null, and g_object_get hands out a copy, hence the g_free.
    bool result = dark || (theme && g_str_has_suffix(theme, "-dark"));
    g_free(theme);
    return result;
}

}  // namespace

// Each acts on the window whose page called it; a `label` argument naming
// another window changes nothing.
const CommandTable& builtin_commands() {
    // Built at the first call and shared from then on; a name listed twice makes the constructor
    // throw. The close command resolves before it requests the close, as closing can take away the
    // page that waits for the answer.
    static const CommandTable table{{
        {"plugin:opener|open_url",
         [](Window& w, auto& call, auto& r) {
             auto url = text_arg(call, "url");
             if (!url) return r.reject(url.error());
             // A program named by the page (`with`) is never run.
             auto* opener = w.app().plugin<OpenerPlugin>();
             if (!opener) return r.reject("Opening links is not available");
             auto opened = opener->open_url(*url);
             opened ? r.resolve() : r.reject(opened.error());
         }},
        {"plugin:window|theme", [](Window&, auto&, auto& r) { r.resolve(prefers_dark() ? "dark" : "light"); }},
        {"plugin:window|start_dragging", [](Window& w, auto&, auto& r) { start_dragging(w); r.resolve(); }},
        {"plugin:window|toggle_maximize",
         [](Window& w, auto&, auto& r) {
             w.set_maximized(!w.is_maximized());
             r.resolve();
         }},
        {"plugin:window|is_fullscreen", [](Window& w, auto&, auto& r) { r.resolve(w.is_fullscreen()); }},
        {"plugin:window|set_fullscreen",
         [](Window& w, auto& call, auto& r) {
             // Without a usable value the window stays as it is.
             auto on = bool_arg(call, "value");
             if (!on) return r.reject(on.error());
             w.set_fullscreen(*on);
             r.resolve();
         }},
        {"plugin:window|set_resizable",
         [](Window& w, auto& call, auto& r) {
             auto on = bool_arg(call, "value");
             if (!on) return r.reject(on.error());
             gtk_window_set_resizable(native_window(w), *on);
             r.resolve();
         }},
        {"plugin:window|maximize", [](Window& w, auto&, auto& r) { w.set_maximized(true); r.resolve(); }},
        {"plugin:window|minimize",
         [](Window& w, auto&, auto& r) {
             gtk_window_iconify(native_window(w));
             r.resolve();
         }},
        {"plugin:window|close", [](Window& w, auto&, auto& r) { r.resolve(); w.request_close(); }},
    }};
    return table;
}

}  // namespace vyre::shell
