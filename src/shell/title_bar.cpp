/*
 * Builds the window's header bar, either as its real title bar or laid over the page, and colours
 * window and bar with a tint. Over the page, the bar sits in an event box that moves the window
 * and reports double clicks itself. Small heap structs carry the state for the signal handlers;
 * each is attached to the widget it serves and freed with it. tint_window picks the ink by
 * contrast and switches it through a class on the window.
 */
#include "shell/title_bar.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "shell/native.h"

namespace vyre::shell {
namespace {

constexpr const char* kTintKey = "vyre-tint";
constexpr const char* kLightInkClass = "vyre-light-ink";
constexpr const char* kDarkInkClass = "vyre-dark-ink";

// Gives 0 for black and 1 for white. Components run from 0 to 255 and are made linear before
// weighting, so middle grey 128 comes out near 0.216, not 0.5.
double relative_luminance(const Rgb& c) {
    auto linear = [](int component) {
        double v = component / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

// The inks reach the labels and buttons inside the bars, which a provider on
// the window's own style context would not: one sheet for the screen, chosen
// by a class on the window. The theme's emboss shadows suit only its own ink.
void install_ink_sheet() {
    static bool installed = false;
    if (installed) return;
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen) return;
    // Set only once a screen was found, so a call made too early leaves the next one free to try
    // again.
    installed = true;
    std::string sheet;
    for (auto [name, ink] : {std::pair{kLightInkClass, kLightInk}, std::pair{kDarkInkClass, kDarkInk}}) {
        // Each selector must start with the window class; a part of the list without it would
        // colour the bars of windows that have no tint.
        std::string w = std::string("window.") + name + " ";
        sheet += w + "headerbar, " + w + "headerbar label, " + w + "headerbar button.titlebutton, " + w +
                 "menubar > menuitem, " + w + "menubar > menuitem label { color: rgb(" + std::to_string(ink.red) +
                 "," + std::to_string(ink.green) + "," + std::to_string(ink.blue) +
                 "); text-shadow: none; -gtk-icon-shadow: none; }\n";
    }
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, sheet.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen keeps its own reference to the sheet.
    g_object_unref(css);
}

// Owned by the box that holds the two buttons. The window and button pointers are borrowed, so the
// struct must not outlive them.
struct HistoryButtons {
    Window* window;
    GtkWidget* back;
    GtkWidget* forward;
    std::function<void(Window&, bool)> on_step;
};

// Greys out a direction that has no page to go to.
void follow_history(WebKitWebView* view, HistoryButtons* buttons) {
    gtk_widget_set_sensitive(buttons->back, webkit_web_view_can_go_back(view));
    gtk_widget_set_sensitive(buttons->forward, webkit_web_view_can_go_forward(view));
}

GtkWidget* history_button(const char* icon, const std::string& tooltip) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(button, tooltip.c_str());
    // Plain text, also for assistive technology.
    atk_object_set_name(gtk_widget_get_accessible(button), tooltip.c_str());
    gtk_widget_set_can_focus(button, FALSE);  // the keys are the page's
    // Starts greyed out, until the history's first change reaches follow_history.
    gtk_widget_set_sensitive(button, FALSE);
    return button;
}

void add_history_buttons(Window& window, GtkHeaderBar* bar, WebKitWebView* view, const NavigationButtons& n) {
    auto* buttons = new HistoryButtons{&window, history_button("go-previous-symbolic", n.back_tooltip),
                                       history_button("go-next-symbolic", n.forward_tooltip), n.on_step};
    GtkWidget* pair = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(pair), "linked");
    gtk_box_pack_start(GTK_BOX(pair), buttons->back, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(pair), buttons->forward, FALSE, FALSE, 0);
    // Packed while the bar is being made, so the pair stands before a menu that is packed later.
    gtk_header_bar_pack_start(bar, pair);
    // From here the box owns the struct and deletes it at its own end; the click handlers below
    // get the bare pointer.
    g_object_set_data_full(G_OBJECT(pair), "vyre-history", buttons,
                           +[](gpointer data) { delete static_cast<HistoryButtons*>(data); });

    auto on_click = +[](GtkButton* clicked, gpointer data) {
        auto* b = static_cast<HistoryButtons*>(data);
        // The flag is true for back and false for forward, told by which button sent the signal.
        if (b->on_step) b->on_step(*b->window, GTK_WIDGET(clicked) == b->back);
    };
    g_signal_connect(buttons->back, "clicked", G_CALLBACK(on_click), buttons);
    g_signal_connect(buttons->forward, "clicked", G_CALLBACK(on_click), buttons);
    // The list lives as long as the view, and the buttons die with the window
    // before the view does.
    g_signal_connect_object(webkit_web_view_get_back_forward_list(view), "changed",
                            G_CALLBACK(+[](WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer pair) {
                                // The closure's last argument must be the box, as that is the
                                // object the connection is tied to, so the struct is fetched
                                // through it.
                                auto* b = static_cast<HistoryButtons*>(g_object_get_data(G_OBJECT(pair), "vyre-history"));
                                if (!b) return;
                                follow_history(native_view(*b->window), b);
                            }),
                            pair, G_CONNECT_DEFAULT);
}

GtkWidget* new_header_bar(Window& window, WebKitWebView* view, const WindowSettings& s) {
    GtkWidget* bar = gtk_header_bar_new();
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
    // A custom title widget takes the place of the title, so an empty label hides it, whatever
    // title is set later.
    if (s.title_bar.title_hidden) gtk_header_bar_set_custom_title(GTK_HEADER_BAR(bar), gtk_label_new(nullptr));
    if (s.navigation_buttons) add_history_buttons(window, GTK_HEADER_BAR(bar), view, *s.navigation_buttons);
    return bar;
}

// A bar over the page is no title bar to GTK: the press that moves the
// window and the double click are the bar's own. The move starts once the
// pointer leaves the drag threshold, so a double click stays a click.
struct BarPointer {
    Window* window;
    GtkWindow* gtk_window;
    std::function<void(Window&)> on_double_click;
    bool pressed = false;
    double x = 0, y = 0;
};

gboolean bar_pressed(GtkWidget*, GdkEventButton* e, gpointer data) {
    auto* p = static_cast<BarPointer*>(data);
    if (e->button != GDK_BUTTON_PRIMARY) return FALSE;
    // GTK sends a second plain press before the double-click event, so pressed is already true
    // again and has to be cleared, or a small movement afterwards would drag the window.
    if (e->type == GDK_2BUTTON_PRESS) {
        p->pressed = false;
        if (p->on_double_click) p->on_double_click(*p->window);
        return TRUE;
    }
    // The triple press is swallowed without effect.
    if (e->type != GDK_BUTTON_PRESS) return TRUE;
    p->pressed = true;
    p->x = e->x_root;
    p->y = e->y_root;
    return TRUE;
}

gboolean bar_moved(GtkWidget* widget, GdkEventMotion* e, gpointer data) {
    auto* p = static_cast<BarPointer*>(data);
    // The button mask is checked too, in case the release never reached this widget.
    if (!p->pressed || !(e->state & GDK_BUTTON1_MASK)) return FALSE;
    // With a threshold of 8, a press at x 100 and a pointer at 103 does nothing yet, while 110
    // starts the move.
    if (!gtk_drag_check_threshold(widget, static_cast<int>(p->x), static_cast<int>(p->y),
                                  static_cast<int>(e->x_root), static_cast<int>(e->y_root)))
        return TRUE;
    // Cleared first, since the window manager takes over the pointer and the release may not come
    // back here. The move starts from the press point, not from where the pointer is now, so the
    // window does not lag behind by the threshold.
    p->pressed = false;
    gtk_window_begin_move_drag(p->gtk_window, GDK_BUTTON_PRIMARY, static_cast<int>(p->x), static_cast<int>(p->y),
                               e->time);
    return TRUE;
}

}  // namespace

// Call it before the window is shown, as GTK may not accept a new title bar on a visible window.
GtkWidget* build_title_bar(Window& window, GtkWindow* gtk_window, WebKitWebView* view, const WindowSettings& s) {
    GtkWidget* bar = new_header_bar(window, view, s);
    // The desktop's own layout and double-click action apply to it as is.
    gtk_widget_show_all(bar);
    gtk_window_set_titlebar(gtk_window, bar);
    return bar;
}

// All three settings are needed; one alone does not put the bar over the page.
bool title_bar_over_page(const WindowSettings& s) {
    return s.client_title_bar && s.title_bar.transparent && s.title_bar.full_size_content;
}

// Returns the overlay, which the caller has to put into the window. The content must not have a
// parent yet, because it is added to the overlay here.
GtkWidget* build_title_bar_over_page(Window& window, GtkWindow* gtk_window, WebKitWebView* view,
                                     const WindowSettings& s, GtkWidget* content, GtkWidget* menu) {
    // A title-bar widget that never shows: the window keeps drawing its own
    // frame, with no bar above the page.
    GtkWidget* none = gtk_label_new(nullptr);
    gtk_widget_set_no_show_all(none, TRUE);
    gtk_window_set_titlebar(gtk_window, none);

    GtkWidget* bar = new_header_bar(window, view, s);
    if (menu) {
        // Without this the scrolled window asks only for its minimum width and the bar would
        // squeeze the menu.
        gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(menu), TRUE);
        gtk_header_bar_pack_start(GTK_HEADER_BAR(bar), menu);
    }
    // This bar is not the window's title bar, so GTK does not fill in the title: it is copied now
    // and again on each change, for as long as the bar lives.
    gtk_header_bar_set_title(GTK_HEADER_BAR(bar), gtk_window_get_title(gtk_window));
    g_signal_connect_object(gtk_window, "notify::title", G_CALLBACK(+[](GObject* w, GParamSpec*, gpointer bar) {
                                gtk_header_bar_set_title(GTK_HEADER_BAR(bar), gtk_window_get_title(GTK_WINDOW(w)));
                            }),
                            bar, G_CONNECT_DEFAULT);
    GtkCssProvider* clear = gtk_css_provider_new();
    gtk_css_provider_load_from_data(clear, "headerbar { background: transparent; border: none; box-shadow: none; }",
                                    -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(bar), GTK_STYLE_PROVIDER(clear),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(clear);

    GtkWidget* grip = gtk_event_box_new();
    // With no visible window the box paints nothing over the page, yet still receives pointer
    // events.
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(grip), FALSE);
    gtk_widget_add_events(grip, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON_MOTION_MASK);
    gtk_container_add(GTK_CONTAINER(grip), bar);
    // Keeps the box as high as the bar. Stretched over the whole overlay, it would take the clicks
    // meant for the page.
    gtk_widget_set_valign(grip, GTK_ALIGN_START);
    auto* pointer = new BarPointer{&window, gtk_window, s.on_title_bar_double_click};
    g_object_set_data_full(G_OBJECT(grip), "vyre-bar-pointer", pointer,
                           +[](gpointer data) { delete static_cast<BarPointer*>(data); });
    g_signal_connect(grip, "button-press-event", G_CALLBACK(bar_pressed), pointer);
    g_signal_connect(grip, "motion-notify-event", G_CALLBACK(bar_moved), pointer);
    g_signal_connect(grip, "button-release-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton*, gpointer data) {
                         static_cast<BarPointer*>(data)->pressed = false;
                         return FALSE;
                     }),
                     pointer);

    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), content);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), grip);
    // Shows the page and bar together; the hidden title-bar label is not part of this tree.
    gtk_widget_show_all(overlay);
    return overlay;
}

// May be called again for a new colour. The view's background is set as well, so the tint also
// shows where the page paints none.
void tint_window(GtkWindow* window, WebKitWebView* view, const Rgb& c) {
    GdkRGBA rgba{c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1.0};
    webkit_web_view_set_background_color(view, &rgba);
    GtkCssProvider* css = gtk_css_provider_new();
    char* text = g_strdup_printf("window, headerbar { background: rgb(%d,%d,%d); border-color: rgb(%d,%d,%d); }",
                                 c.red, c.green, c.blue, c.red, c.green, c.blue);
    gtk_css_provider_load_from_data(css, text, -1, nullptr);
    g_free(text);
    // A provider on a widget's own style context reaches that widget only: the
    // window and its bar each get it, and the last tint replaces the one before.
    GtkWidget* targets[] = {GTK_WIDGET(window), gtk_window_get_titlebar(window)};
    for (GtkWidget* target : targets) {
        if (!target) continue;
        GtkStyleContext* style = gtk_widget_get_style_context(target);
        // The old provider is removed before the key is overwritten, because the key is the only
        // record of which provider to take off.
        if (auto* old = static_cast<GtkStyleProvider*>(g_object_get_data(G_OBJECT(target), kTintKey)))
            gtk_style_context_remove_provider(style, old);
        gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        // Holds a reference of its own, released when the next tint replaces it or the widget
        // ends.
        g_object_set_data_full(G_OBJECT(target), kTintKey, g_object_ref(css), g_object_unref);
    }
    g_object_unref(css);

    install_ink_sheet();
    const bool light = wants_light_ink(c);
    GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(window));
    // The other class goes first, so the window carries one ink class at a time even when a new
    // tint changes sides.
    gtk_style_context_remove_class(style, light ? kDarkInkClass : kLightInkClass);
    gtk_style_context_add_class(style, light ? kLightInkClass : kDarkInkClass);
}

// Compares the contrast ratio of each ink against the tint and takes the higher; a tie goes to the
// dark ink. With pure white and black as inks, grey 128 would give about 3.9 against 5.3, so dark
// would win.
bool wants_light_ink(const Rgb& tint) {
    auto contrast = [](double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); };
    const double l = relative_luminance(tint);
    return contrast(l, relative_luminance(kLightInk)) > contrast(l, relative_luminance(kDarkInk));
}

// GTK hands out a copy of the string, which is freed here; an unset value becomes an empty string.
std::string title_bar_double_click_setting() {
    gchar* value = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-titlebar-double-click", &value, nullptr);
    std::string setting = value ? value : "";
    g_free(value);
    return setting;
}

}  // namespace vyre::shell
