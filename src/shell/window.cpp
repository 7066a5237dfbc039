#include "shell/window.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>

#include <optional>

#include "shell/app.h"
#include "shell/main_thread.h"
#include "shell/native.h"
#include "shell/title_bar.h"

namespace vyre::shell {

Window::Window(App& app, std::string label, std::unique_ptr<WindowEngine> engine)
    : app_(app), label_(std::move(label)), engine_(std::move(engine)) {
    track_geometry();
}

Window::~Window() = default;

void Window::show() {
    // A window manager places a re-mapped window anew, and GTK forgets a
    // move made while it was hidden: it goes back where it was last shown,
    // or last moved, once mapped.
    bool replace = was_shown_ && !is_visible() &&
                   !(engine_->lasting_state() & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN));
    was_shown_ = true;
    gtk_widget_show(GTK_WIDGET(engine_->window));
    if (replace) gtk_window_move(engine_->window, normal_.x, normal_.y);
    // Mapped anew, it lands on the desktop in use; one shown elsewhere is
    // brought here rather than the user taken there.
    GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(engine_->window));
    if (follows_desktop_ && shown && GDK_IS_X11_WINDOW(shown)) gdk_x11_window_move_to_current_desktop(shown);
    gtk_window_present(engine_->window);
}

void Window::hide() { gtk_widget_hide(GTK_WIDGET(engine_->window)); }

void Window::focus() { gtk_window_present(engine_->window); }

namespace {

// The desktop the window manager keeps `window` on; none before it has
// said (a window just mapped) or without desktops. 0xFFFFFFFF is all of them.
std::optional<unsigned long> desktop_of(GdkWindow* window) {
    GdkDisplay* display = gdk_window_get_display(window);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    gdk_x11_display_error_trap_push(display);
    int status = XGetWindowProperty(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(window),
                                    gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_DESKTOP"), 0, 1, False,
                                    XA_CARDINAL, &type, &format, &count, &left, &data);
    gdk_x11_display_error_trap_pop_ignored(display);
    std::optional<unsigned long> desktop;
    if (status == Success && type == XA_CARDINAL && format == 32 && count == 1)
        desktop = *reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFul;
    if (data) XFree(data);
    return desktop;
}

}  // namespace

bool Window::is_visible() const {
    if (!gtk_widget_get_visible(GTK_WIDGET(engine_->window))) return false;
    GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(engine_->window));
    // Left on another desktop, a popover is out of sight: a click brings it.
    if (!follows_desktop_ || !shown || !GDK_IS_X11_WINDOW(shown)) return true;
    auto desktop = desktop_of(shown);
    return !desktop || *desktop == 0xFFFFFFFFul ||
           *desktop == gdk_x11_screen_get_current_desktop(gdk_window_get_screen(shown));
}

bool Window::is_minimized() const { return engine_->state & GDK_WINDOW_STATE_ICONIFIED; }

void Window::unminimize() { gtk_window_deiconify(engine_->window); }

bool Window::is_fullscreen() const { return engine_->lasting_state() & GDK_WINDOW_STATE_FULLSCREEN; }

void Window::set_fullscreen(bool on) {
    if (on)
        gtk_window_fullscreen(engine_->window);
    else
        gtk_window_unfullscreen(engine_->window);
}

bool Window::is_maximized() const { return gtk_window_is_maximized(engine_->window); }

void Window::set_maximized(bool on) {
    if (on)
        gtk_window_maximize(engine_->window);
    else
        gtk_window_unmaximize(engine_->window);
}

bool Window::has_focus() const { return gtk_window_has_toplevel_focus(engine_->window); }

void Window::set_title(std::string_view title) { gtk_window_set_title(engine_->window, std::string(title).c_str()); }

bool Window::is_resizable() const { return gtk_window_get_resizable(engine_->window); }

void Window::minimize() { gtk_window_iconify(engine_->window); }

void Window::set_title_bar_color(const Rgb& color) { tint_window(engine_->window, engine_->view, color); }

bool Window::is_decorated() const { return gtk_window_get_decorated(engine_->window); }

void Window::set_decorated(bool on) { gtk_window_set_decorated(engine_->window, on); }

void Window::set_geometry(const Geometry& g) {
    gtk_window_move(engine_->window, g.x, g.y);
    if (g.width > 0 && g.height > 0) gtk_window_resize(engine_->window, g.width, g.height);
    normal_ = g;
}

Geometry Window::current_geometry() const {
    Geometry g;
    gtk_window_get_position(engine_->window, &g.x, &g.y);
    gtk_window_get_size(engine_->window, &g.width, &g.height);
    return g;
}

void Window::set_always_on_top(bool on) {
    always_on_top_ = on;
    gtk_window_set_keep_above(engine_->window, on);
}

void Window::move(int x, int y) {
    gtk_window_move(engine_->window, x, y);
    // Hidden, it shows there next (see show()).
    if (!gtk_widget_get_mapped(GTK_WIDGET(engine_->window))) {
        normal_.x = x;
        normal_.y = y;
    }
}

int Window::bars_height() const {
    if (!engine_->bars) return 0;
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height(engine_->bars, &minimum, &natural);
    return natural;
}

void Window::resize_inner(int width, int height) { gtk_window_resize(engine_->window, width, height + bars_height()); }

std::optional<std::string> Window::url() const {
    const char* uri = webkit_web_view_get_uri(engine_->view);
    if (!uri) return std::nullopt;
    return std::string(uri);
}

std::string Window::page_title() const {
    const char* title = webkit_web_view_get_title(engine_->view);
    return title ? title : "";
}

Size Window::view_size() const {
    return Size{double(gtk_widget_get_allocated_width(GTK_WIDGET(engine_->view))),
                double(gtk_widget_get_allocated_height(GTK_WIDGET(engine_->view)))};
}

void Window::load_url(std::string_view url) { webkit_web_view_load_uri(engine_->view, std::string(url).c_str()); }

void Window::reload() { webkit_web_view_reload(engine_->view); }

bool Window::is_loading() const { return webkit_web_view_is_loading(engine_->view); }

void Window::go_back() { webkit_web_view_go_back(engine_->view); }

void Window::go_forward() { webkit_web_view_go_forward(engine_->view); }

double Window::zoom() const { return webkit_web_view_get_zoom_level(engine_->view); }
void Window::set_zoom(double factor) { webkit_web_view_set_zoom_level(engine_->view, factor); }

void Window::print(std::function<void()> failed) {
    WebKitPrintOperation* operation = webkit_print_operation_new(engine_->view);
    // The operation outlives this call while the engine prints; the handler
    // goes with it.
    auto* handler = new std::function<void()>(std::move(failed));
    g_signal_connect_data(
        operation, "failed",
        G_CALLBACK(+[](WebKitPrintOperation*, GError*, gpointer data) {
            (*static_cast<std::function<void()>*>(data))();
        }),
        handler, [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
        GConnectFlags(0));
    webkit_print_operation_run_dialog(operation, engine_->window);
    g_object_unref(operation);
}

void Window::evaluate_script(std::string_view script) {
    webkit_web_view_evaluate_javascript(engine_->view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

void Window::set_message_handler(const std::string& name, MessageHandler handler) {
    message_handlers_[name] = std::move(handler);
}

const MessageHandler* Window::message_handler(const std::string& name) const {
    auto found = message_handlers_.find(name);
    return found == message_handlers_.end() ? nullptr : &found->second;
}

void Window::request_close() {
    // Same path as the title-bar button, so the close handlers still decide;
    // emitted directly because a never-shown window has no GdkWindow.
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    gboolean handled = FALSE;
    g_signal_emit_by_name(engine_->window, "delete-event", event, &handled);
    gdk_event_free(event);
    if (!handled) destroy();
}

void Window::destroy() {
    // Not at once: the caller may be one of this window's own signal
    // handlers (a page command, an engine callback), which must not outlive
    // their web view.
    run_after(std::chrono::milliseconds(0), [&app = app_, label = label_] {
        if (Window* w = app.window(label)) w->destroy_now();
    });
}

void Window::destroy_now() { gtk_widget_destroy(GTK_WIDGET(engine_->window)); }

void Window::track_geometry() {
    auto on_configure = +[](GtkWidget*, GdkEventConfigure*, gpointer data) -> gboolean {
        auto* self = static_cast<Window*>(data);
        // Unmapped (hidden), a window reports no place of its own: it keeps
        // the one it had when last shown.
        if (!gtk_widget_get_mapped(GTK_WIDGET(self->engine_->window))) return FALSE;
        if (!(self->engine_->state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN))) {
            gtk_window_get_position(self->engine_->window, &self->normal_.x, &self->normal_.y);
            gtk_window_get_size(self->engine_->window, &self->normal_.width, &self->normal_.height);
        }
        return FALSE;
    };
    auto on_state = +[](GtkWidget*, GdkEventWindowState* event, gpointer data) -> gboolean {
        auto* self = static_cast<Window*>(data);
        self->engine_->state = event->new_window_state;
        if (!(self->engine_->state & GDK_WINDOW_STATE_WITHDRAWN)) self->engine_->shown_state = self->engine_->state;
        return FALSE;
    };
    g_signal_connect(engine_->window, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(engine_->window, "window-state-event", G_CALLBACK(on_state), this);
    gtk_window_get_size(engine_->window, &normal_.width, &normal_.height);
}

}  // namespace vyre::shell
