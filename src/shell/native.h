// The engine behind the shell's windows and application: the GTK window and
// WebKit web view of a window, the application's GTK and WebKit objects, and
// the steps that take them. For the shell's own modules (and tests) alone,
// so that nothing above the shell reaches the engine.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/app.h"
#include "shell/extension_scheme.h"
#include "shell/web_process.h"
#include "shell/window.h"

namespace vyre::shell {

struct WindowEngine {
    WindowEngine(GtkWindow* window, WebKitWebView* view) : window(window), view(view) {}

    GtkWindow* window;
    WebKitWebView* view;
    GdkWindowState state = GdkWindowState(0);
    // Hidden, a window loses its full-screen and maximised marks, and GTK
    // gives them back when it shows again: what it had when last shown.
    GdkWindowState shown_state = GdkWindowState(0);
    std::vector<std::pair<std::string, GtkCheckMenuItem*>> menu_checks;
    std::vector<std::pair<std::string, GtkMenuItem*>> menu_items;
    GtkWidget* bars = nullptr;  // above the web view; none without a menu

    GdkWindowState lasting_state() const { return state & GDK_WINDOW_STATE_WITHDRAWN ? shown_state : state; }
};

inline WindowEngine& engine_of(const Window& window) { return *window.engine_; }
inline GtkWindow* native_window(const Window& window) { return engine_of(window).window; }
inline WebKitWebView* native_view(const Window& window) { return engine_of(window).view; }

struct AppEngine {
    GtkApplication* gtk = nullptr;
    WebKitWebContext* web_context = nullptr;  // made with the first web view
    PageIdentities pages;

    // The web context every window's web view is made on.
    static WebKitWebContext* shared_context(App& app);
    static void serve_app_pages(App& app, WebKitWebContext* context);
    static void download_started(App& app, WebKitDownload* download);
    static GtkWidget* build_menu_bar(App& app, Window& window);
};

// Gives a top-level window a group of its own: a modal dialog over it, which
// joins its parent's group, then blocks that window alone.
inline void give_own_window_group(GtkWindow* window) {
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, window);
    g_object_unref(group);
}

// Serves the extensions' scheme on `context` from the folders `folders`
// names (read at each request, so it may be filled in later), "not found"
// where it names none. The scheme is secure and may fetch its own files.
void register_extension_scheme(WebKitWebContext* context, std::shared_ptr<ExtensionFolders> folders);

// The extension view id of `view` (see extension_view_id of a window).
std::uint64_t extension_view_id(WebKitWebView* view);

// The content scripts of each of `worlds` speak to `app` through `manager`
// (the user content of `view`): a message handler of the world's name,
// which only scripts of that world reach.
void hear_extension_worlds(App& app, WebKitUserContentManager* manager, WebKitWebView* view,
                           const std::vector<std::string>& worlds);

// The scripts and styles of `scripts` and `styles` added to `manager`.
void add_user_content(WebKitUserContentManager* manager, const std::vector<UserScript>& scripts,
                      const std::vector<UserStyle>& styles);

// Tells `app` when the document `view` shows is gone: at each new main
// document it commits, and when the view is destroyed.
void watch_extension_documents(App& app, WebKitWebView* view);

// Routes an extension message that `view` received to the application's
// handler. False when the message is not one.
bool receive_extension_message(App& app, WebKitWebView* view, WebKitUserMessage* message);

// App code's entries in the context menu of `window`'s web view, after the
// engine's own.
void extend_context_menu(Window& window, WebKitWebView* view);

// Makes a header bar the title bar of `window`, with the buttons when asked for.
GtkWidget* build_title_bar(Window& window, GtkWindow* gtk_window, WebKitWebView* view, const WindowSettings& s);

// A transparent header bar laid over `content` (the web view), holding
// `menu` when there is one, which moves the window and takes the desktop's
// double-click action like a title bar. Returns what the window holds.
GtkWidget* build_title_bar_over_page(Window& window, GtkWindow* gtk_window, WebKitWebView* view,
                                     const WindowSettings& s, GtkWidget* content, GtkWidget* menu);

// Paints the window, its web view and its title bar in `color`, on this
// window only, with the title bar's and the menu bar's labels and buttons in
// the ink that reads best on it.
void tint_window(GtkWindow* window, WebKitWebView* view, const Rgb& color);

}  // namespace vyre::shell
