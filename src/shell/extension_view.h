// What the shell gives the extension host: the messages extension scripts
// send, calls back into their worlds, hidden views for background pages
// and small windows for an extension's own pages.
#pragma once

#include <glib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/window.h"

namespace vyre::shell {

class App;

// A message of an extension's script. `world` is the engine's record of
// where it ran, never the script's word; so are `origin` and `main` for an
// extension page. A content script tells them itself from its own world,
// which the page cannot reach.
struct ExtensionMessage {
    std::string world;  // its script world; empty for an extension page's own
    std::string body;   // JSON text, as the script wrote it
    std::string origin;
    bool main = false;
};

// The answer, a JSON text, sent once; a message never answered gets none.
using ExtensionReply = std::function<void(const std::string&)>;
// Who hears extension messages: the id of the view they came from.
using ExtensionMessageFn = std::function<void(std::uint64_t view, const ExtensionMessage&, ExtensionReply)>;
// Who hears that the document of a view (by its id) is gone.
using ExtensionDocumentGoneFn = std::function<void(std::uint64_t view)>;

// An id for the web view of `window` that extension code keeps instead of
// the window: stable for the view's life and never given to another.
std::uint64_t extension_view_id(const Window& window);

// Calls `body`, a function body that may await, in `world` (empty: the
// page's own) of the view's main frame; it sees `data` (a text) by that
// name. `done` gets its result when that is a text, else none, also when
// the view is gone or the call failed. Main thread.
using CallDone = std::function<void(std::optional<std::string>)>;
void call_in_view(std::uint64_t view, const std::string& world, const std::string& body, const std::string& data,
                  CallDone done = {});

// `style` in the view's current document, until removed or the view loads
// another; false when the view is gone. Main thread.
bool add_view_style(std::uint64_t view, const UserStyle& style);
// Removes one sheet that add_view_style gave the view, equal to `style`;
// false when it has none such.
bool remove_view_style(std::uint64_t view, const UserStyle& style);

// Lets the view's pages read responses from addresses the engine's patterns
// ("scheme://host/path", "*" for any run) take, without the servers'
// cross-origin consent, as an extension's host permissions allow. Before
// its first load.
void allow_cross_origin(std::uint64_t view, const std::vector<std::string>& patterns);

// A web view of no window (a background page), or the content of a
// PageWindow, on the application's web context.
class ExtensionView {
public:
    ExtensionView(App& app, const std::vector<UserScript>& scripts, bool ephemeral);
    ~ExtensionView();
    ExtensionView(const ExtensionView&) = delete;
    ExtensionView& operator=(const ExtensionView&) = delete;

    std::uint64_t id() const { return id_; }
    void load(const std::string& url);
    // `html` as the document at `base` (an address on the extensions' scheme).
    void load_html(const std::string& html, const std::string& base);
    // Its page (each one it loads) has loaded.
    void on_loaded(std::function<void()> fn) { on_loaded_ = std::move(fn); }
    // The page called window.close().
    void on_close(std::function<void()> fn) { on_close_ = std::move(fn); }

private:
    friend class PageWindow;
    struct Engine;  // its web view
    std::unique_ptr<Engine> engine_;
    std::uint64_t id_;
    std::function<void()> on_close_;
    std::function<void()> on_loaded_;
};

// An extension page in a window of its own: `width` by `height`, titled
// (plain text), closed when its page calls window.close().
class PageWindow {
public:
    PageWindow(App& app, const std::string& title, const std::vector<UserScript>& scripts, bool ephemeral,
               int width = 420, int height = 620);
    ~PageWindow();
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

    void load(const std::string& url) {
        if (view_) view_->load(url);
    }
    std::uint64_t view_id() const { return view_id_; }
    // Shown or minimised; false once closed.
    bool is_open() const;
    // Restores a minimised window and brings it forward.
    void raise();
    void close();

private:
    void run_close_later();
    struct Engine;  // its GTK window
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ExtensionView> view_;
    std::uint64_t view_id_ = 0;
    guint idle_ = 0;
};

}  // namespace vyre::shell
