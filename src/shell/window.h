// A window of the shell: a GTK window holding one WebKit web view, known by
// its label.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shell/ipc.h"

namespace vyre::shell {

class App;

enum class Frames { All, MainOnly };

struct UserScript {
    std::string source;
    Frames frames = Frames::All;
    // An extension's script: its script world (none: the page's own), the
    // addresses it runs on in WebKit's pattern form (none: every one), those
    // it skips, and whether it waits for the end of the document.
    std::string world;
    std::vector<std::string> allow, block;
    bool at_end = false;
};

// An extension's style sheet, in its world, on the addresses it names.
struct UserStyle {
    std::string source;
    Frames frames = Frames::All;
    std::string world;
    std::vector<std::string> allow, block;
    bool author = false;  // cascades as the page's own sheets do, not as the user's
    bool operator==(const UserStyle&) const = default;
};

struct Rgb {
    int red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct TitleBarStyle {
    bool transparent = false;
    bool full_size_content = true;
    bool title_hidden = false;
    bool operator==(const TitleBarStyle&) const = default;
};

// The size and place a page asked for its new window; each part may be missing.
struct PopupFeatures {
    std::optional<int> x, y, width, height;
};

class Window;

// Back and forward buttons in the window's title bar; a click steps that
// window's history (`back` true for the back button).
struct NavigationButtons {
    std::string back_tooltip = "Back";
    std::string forward_tooltip = "Forward";
    std::function<void(Window&, bool back)> on_step;
};

// What a navigation is, as the engine tells it.
enum class NavigationKind { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// What the engine says of a navigation that one of a window's frames is
// asked to make; it does not say which frame. A server redirect carries the
// facts of the navigation it continues.
struct NavigationFacts {
    std::string url;
    NavigationKind kind = NavigationKind::Other;
    bool user_gesture = false;
    // The Referer the engine sends with it: the address, or the origin, of
    // the document that asked; empty when it sends none (the program's own
    // loads, a document whose referrer policy withholds it).
    std::string referrer;
    // The page the window's main frame shows: its last committed address,
    // empty before the first.
    std::string shown;
};

// A page asks for a new window (window.open, a link with a target): the
// window to load it in, built hidden and related to the opener, or null to
// refuse.
using NewWindowFn = std::function<Window*(Window& opener, const std::string& url)>;

// Everything the window builder decides about a window, as plain data.
struct WindowSettings {
    std::string label;
    std::string start_url = "about:blank";
    std::string title;
    bool visible = false;
    bool resizable = true;
    bool maximized = false;
    std::optional<std::string> user_agent;
    Size inner_size{800, 600};
    std::optional<Size> min_inner_size;
    bool always_on_top = false;
    bool incognito = false;
    bool dark_theme = false;
    TitleBarStyle title_bar;
    // A client-side title bar (a header bar) instead of the window manager's.
    bool client_title_bar = false;
    std::optional<NavigationButtons> navigation_buttons;
    // A double click on the bare part of a title bar that lies over the page
    // (a transparent bar with full-size content), which GTK does not see as
    // the window's title bar.
    std::function<void(class Window&)> on_title_bar_double_click;
    std::optional<Rgb> background_color;
    std::optional<std::string> proxy_url;
    // The page's `window.vyreConfig`, as JSON, in every frame before any
    // script; empty for none.
    std::string page_config;
    std::vector<UserScript> scripts;
    std::vector<UserStyle> styles;
    std::vector<std::string> browser_args;
    bool focused = false;
    bool back_forward_gestures = false;
    // Shown on the desktop in use, wherever it was shown before (a popover).
    bool follows_desktop = false;

    std::function<void(class Window&, const std::string& title)> on_title_changed;

    // Set for a window a page opened: the opener's label. Its web view shares
    // the opener's web process, and the engine loads its address itself.
    std::optional<std::string> related_to;
    NewWindowFn on_new_window;
    // A link or a form with a target asks for a new window: false opens
    // nothing and loads nothing.
    std::function<bool(Window& opener, const std::string& url)> may_open_window;
    // A popup: the engine has the page's window features. Called once,
    // before the popup's page loads; false refuses it, and it loads nothing.
    std::function<bool(Window&, const PopupFeatures&)> on_ready_to_show;
    // The page called window.close().
    std::function<void(Window&)> on_page_close;
    // Asked for every navigation of the window's frames: true when the main
    // frame must not show the address, were it the frame asked. The engine
    // names the main frame only once the response is in: then the load is
    // dropped, the page stays, and `open_outside` gets the address.
    std::function<bool(const NavigationFacts&)> opens_outside;
    std::function<void(Window&, const std::string& url)> open_outside;
};

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The engine's side of a window (its GTK window, its web view and what it
// tracks of them): only the shell's sources see inside.
struct WindowEngine;

class Window {
public:
    Window(App& app, std::string label, std::unique_ptr<WindowEngine> engine);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& label() const { return label_; }
    App& app() { return app_; }

    void show();
    void hide();
    void focus();
    // Shown; a window that follows the desktop only on the desktop in use.
    bool is_visible() const;
    bool is_minimized() const;
    void unminimize();
    bool is_fullscreen() const;
    void set_fullscreen(bool on);
    bool is_maximized() const;
    void set_maximized(bool on);
    bool has_focus() const;
    void set_title(std::string_view title);
    // Kept above other windows (as asked: window managers do not report it).
    bool is_always_on_top() const { return always_on_top_; }
    void set_always_on_top(bool on);
    bool is_resizable() const;
    void minimize();
    // Tints the window, its page's background and its title bar.
    void set_title_bar_color(const Rgb& color);
    bool is_decorated() const;
    void set_decorated(bool on);

    // Outer position and size (the web view with its bars), in logical
    // pixels; those the window had when last shown neither maximised nor
    // full screen.
    Geometry normal_geometry() const { return normal_; }
    void set_geometry(const Geometry& g);
    // Where the window is now: outer position and size, logical pixels.
    Geometry current_geometry() const;
    void move(int x, int y);
    // What the window shows above its web view (the menu bar), in logical
    // pixels: the window is its page's size and this much taller.
    int bars_height() const;
    // Sizes the window so that its web view gets width by height.
    void resize_inner(int width, int height);

    std::optional<std::string> url() const;
    // The page's own title (its document's), empty for none.
    std::string page_title() const;
    // The web view's size, in logical pixels.
    Size view_size() const;
    void load_url(std::string_view url);
    void reload();
    // The page is still loading (its main document or what it pulls in).
    bool is_loading() const;
    // One step in the page's history; at either end, nothing.
    void go_back();
    void go_forward();
    // The page's zoom, 1 for its own size.
    double zoom() const;
    void set_zoom(double factor);
    // Runs the print dialog for the page; `failed` runs when the engine could
    // not print it, after the dialog.
    void print(std::function<void()> failed);
    void evaluate_script(std::string_view script);

    // Gives the window's pages a handler they reach by name, through
    // `__VYRE_IPC__.postMessage(name, text)`; replaces one of that name.
    void set_message_handler(const std::string& name, MessageHandler handler);
    const MessageHandler* message_handler(const std::string& name) const;

    // Raises the close request, as the title-bar button does.
    void request_close();
    // Destroys the window with no close request, once the current signal
    // handlers have returned.
    void destroy();

private:
    friend class App;
    friend WindowEngine& engine_of(const Window&);
    void track_geometry();
    void destroy_now();

    App& app_;
    std::string label_;
    std::unique_ptr<WindowEngine> engine_;
    Geometry normal_;
    std::function<void(Window&, const std::string&)> on_title_changed_;
    NewWindowFn on_new_window_;
    bool always_on_top_ = false;  // owned by the window's menu bar
    bool was_shown_ = false;
    bool follows_desktop_ = false;
    std::function<bool(Window&, const std::string&)> may_open_window_;
    std::function<bool(Window&, const PopupFeatures&)> on_ready_to_show_;
    std::optional<PopupFeatures> requested_features_;
    std::optional<bool> popup_accepted_;
    std::function<void(Window&)> on_page_close_;
    std::unordered_map<std::string, MessageHandler> message_handlers_;
};

}  // namespace vyre::shell
