/*
 * Numbers web views and uses the numbers to carry extension traffic. Messages from the engine's
 * channel and from content-script worlds go to App::extension_message with the view's number;
 * script calls, styles and cross-origin lists come back to a view looked up by its number, and a
 * number whose view is gone finds nothing. Each incoming message is held by a shared object that
 * the answer callback captures, so the sender gets a reply even when the callback is dropped
 * unused. ExtensionView wires one web view to these paths, and PageWindow shows such a view in a
 * window until it closes.
 */
#include "shell/extension_view.h"

#include <unordered_map>

#include "shell/app.h"
#include "shell/native.h"
#include "shell/page_channel.h"
#include "shell/view_documents.h"

namespace vyre::shell {
namespace {

constexpr const char* kViewIdKey = "vyre-extension-view-id";

// Main thread only; an entry goes with its view.
std::unordered_map<std::uint64_t, WebKitWebView*>& views() {
    static std::unordered_map<std::uint64_t, WebKitWebView*> known;
    return known;
}

// The number is kept on the view as a pointer-sized value. Counting starts at 1 because
// g_object_get_data gives null for a view not yet numbered: the first view gets 1 and keeps it on
// later calls, the next gets 2.
std::uint64_t id_of(WebKitWebView* view) {
    if (auto id = reinterpret_cast<std::uintptr_t>(g_object_get_data(G_OBJECT(view), kViewIdKey)))
        return static_cast<std::uint64_t>(id);
    static std::uint64_t next = 0;
    std::uint64_t id = ++next;
    g_object_set_data(G_OBJECT(view), kViewIdKey, reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(id)));
    views()[id] = view;
    // The map holds no reference, so this notice removes the entry before the pointer goes stale.
    g_object_weak_ref(
        G_OBJECT(view), +[](gpointer id, GObject*) { views().erase(reinterpret_cast<std::uintptr_t>(id)); },
        reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(id)));
    return id;
}

// The engine's message until its answer goes; no answer sends none.
struct Pending {
    explicit Pending(WebKitUserMessage* m) : message(WEBKIT_USER_MESSAGE(g_object_ref(m))) {}
    ~Pending() {
        // A reply without parameters tells the sender that no answer came.
        if (!answered) webkit_user_message_send_reply(message, webkit_user_message_new(channel::kExtension, nullptr));
        g_object_unref(message);
    }
    WebKitUserMessage* message;
    bool answered = false;
};

// A content script's message until its answer goes; none is an error.
struct WorldPending {
    // Both are referenced because the answer may come after on_world_message returns; the context
    // is needed then to make the answer's value.
    WorldPending(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    ~WorldPending() {
        if (!answered) webkit_script_message_reply_return_error_message(reply, "no answer");
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    // Marks the reply as used, or the destructor would send a second one.
    void fail(const char* error) {
        answered = true;
        webkit_script_message_reply_return_error_message(reply, error);
    }
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    bool answered = false;
};

struct WorldListener {
    App* app;
    std::uint64_t view;
    std::string world;
};

// The property `name` of `object` when it is a text.
std::optional<std::string> text_property(JSCValue* object, const char* name) {
    JSCValue* value = jsc_value_object_get_property(object, name);
    std::optional<std::string> text;
    // Only a real string counts: a number 5 gives none, not "5", and so does a missing property,
    // which reads as undefined.
    if (jsc_value_is_string(value)) {
        gchar* s = jsc_value_to_string(value);
        text = s ? s : "";
        g_free(s);
    }
    g_object_unref(value);
    return text;
}

// {body, origin, main} from the world's channel; anything else is refused.
gboolean on_world_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                          gpointer data) {
    const auto* from = static_cast<const WorldListener*>(data);
    // Made before any check, so that an early return still answers the script.
    auto pending = std::make_shared<WorldPending>(reply, jsc_value_get_context(value));
    std::optional<std::string> body, origin;
    bool main = false;
    if (jsc_value_is_object(value)) {
        body = text_property(value, "body");
        origin = text_property(value, "origin");
        JSCValue* top = jsc_value_object_get_property(value, "main");
        main = jsc_value_is_boolean(top) && jsc_value_to_boolean(top);
        g_object_unref(top);
    }
    if (!body || !origin) {
        pending->fail("the message is not allowed");
        return TRUE;
    }
    if (body->size() > channel::kMaxArgumentBytes) {
        pending->fail("the message is too large");
        return TRUE;
    }
    from->app->extension_message(from->view, ExtensionMessage{from->world, std::move(*body), std::move(*origin), main},
                                 [pending](const std::string& text) {
                                     // The callback may be copied and called again; only its first
                                     // call replies.
                                     if (pending->answered) return;
                                     pending->answered = true;
                                     JSCValue* answer = jsc_value_new_string(pending->context, text.c_str());
                                     webkit_script_message_reply_return_value(pending->reply, answer);
                                     g_object_unref(answer);
                                 });
    return TRUE;
}

struct CallState {
    CallDone done;
};

// A script error and a result other than a string both reach `done` as none, so a function
// returning 3 looks the same as one that threw.
void call_finished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<CallState> state(static_cast<CallState*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    std::optional<std::string> text;
    if (value && jsc_value_is_string(value)) {
        gchar* s = jsc_value_to_string(value);
        text = s ? s : "";
        g_free(s);
    }
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    if (state->done) state->done(std::move(text));
}

WebKitUserContentInjectedFrames frames_of(Frames f) {
    return f == Frames::All ? WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES : WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
}

// A null-terminated list for WebKit, or null for none.
struct Patterns {
    // The pointers borrow from `list`, which must outlive this object. Two patterns give three
    // pointers, the last null; an empty list gives one, so get() returns null instead of a list
    // with nothing in it.
    explicit Patterns(const std::vector<std::string>& list) {
        for (const auto& p : list) pointers.push_back(p.c_str());
        pointers.push_back(nullptr);
    }
    const char* const* get() const { return pointers.size() > 1 ? pointers.data() : nullptr; }
    std::vector<const char*> pointers;
};

// An empty world name puts the sheet in the page's own world. The caller owns the reference
// returned: add_user_content releases it, add_view_style keeps it.
WebKitUserStyleSheet* style_sheet(const UserStyle& style) {
    Patterns allow(style.allow), block(style.block);
    auto level = style.author ? WEBKIT_USER_STYLE_LEVEL_AUTHOR : WEBKIT_USER_STYLE_LEVEL_USER;
    return style.world.empty() ? webkit_user_style_sheet_new(style.source.c_str(), frames_of(style.frames), level,
                                                             allow.get(), block.get())
                               : webkit_user_style_sheet_new_for_world(style.source.c_str(), frames_of(style.frames),
                                                                       level, style.world.c_str(), allow.get(),
                                                                       block.get());
}

// The sheets add_view_style gave a view, kept on the view.
struct AddedStyle {
    // The copy that remove_view_style compares with; `sheet` is a reference owned by the list.
    UserStyle style;
    WebKitUserStyleSheet* sheet;
};
struct AddedStyles : std::vector<AddedStyle> {
    ~AddedStyles() {
        for (auto& a : *this) webkit_user_style_sheet_unref(a.sheet);
    }
};
constexpr const char* kAddedStylesKey = "vyre-added-styles";

// Takes the first added sheet equal to `only` from the view, or all of them
// without it; true when one went.
bool drop_added_styles(WebKitWebView* view, const UserStyle* only) {
    auto* added = static_cast<AddedStyles*>(g_object_get_data(G_OBJECT(view), kAddedStylesKey));
    if (!added) return false;
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    bool dropped = false;
    for (auto it = added->begin(); it != added->end();) {
        // After one match with `only`, the rest are kept: from A, A, B, dropping A leaves A, B.
        // Without `only` this test is false for each entry and the list empties.
        if (only && (dropped || !(it->style == *only))) {
            ++it;
            continue;
        }
        webkit_user_content_manager_remove_style_sheet(manager, it->sheet);
        webkit_user_style_sheet_unref(it->sheet);
        it = added->erase(it);
        dropped = true;
    }
    return dropped;
}

}  // namespace

std::uint64_t extension_view_id(const Window& window) { return id_of(native_view(window)); }
// 0 stands for no view; id_of never gives it.
std::uint64_t extension_view_id(WebKitWebView* view) { return view ? id_of(view) : 0; }

// Runs `body` as an async function in the view, in `world` or, when that is empty, in the page's
// own world. `data` arrives as an argument named `data`, so it need not be quoted into the source.
// For a view that is gone, `done` gets none before this returns.
void call_in_view(std::uint64_t view, const std::string& world, const std::string& body, const std::string& data,
                  CallDone done) {
    auto found = views().find(view);
    if (found == views().end()) {
        if (done) done(std::nullopt);
        return;
    }
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    // A GVariant string must be valid UTF-8; bad bytes become U+FFFD.
    gchar* valid = g_utf8_make_valid(data.c_str(), static_cast<gssize>(data.size()));
    g_variant_dict_insert_value(&args, "data", g_variant_new_string(valid));
    g_free(valid);
    webkit_web_view_call_async_javascript_function(found->second, body.c_str(), static_cast<gssize>(body.size()),
                                                   g_variant_dict_end(&args), world.empty() ? nullptr : world.c_str(),
                                                   nullptr, nullptr, call_finished, new CallState{std::move(done)});
}

// Each world gets a message handler under the world's own name. Registration fails for a name
// already taken, and that world is then skipped, so its messages are not heard twice.
void hear_extension_worlds(App& app, WebKitUserContentManager* manager, WebKitWebView* view,
                           const std::vector<std::string>& worlds) {
    for (const auto& world : worlds) {
        if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, world.c_str(),
                                                                                   world.c_str()))
            continue;
        g_signal_connect_data(manager, ("script-message-with-reply-received::" + world).c_str(),
                              G_CALLBACK(on_world_message), new WorldListener{&app, id_of(view), world},
                              +[](gpointer d, GClosure*) { delete static_cast<WorldListener*>(d); },
                              GConnectFlags(0));
    }
}

// Scripts and sheets without source are skipped. The manager takes its own reference to each, so
// ours is released right after.
void add_user_content(WebKitUserContentManager* manager, const std::vector<UserScript>& scripts,
                      const std::vector<UserStyle>& styles) {
    for (const auto& script : scripts) {
        if (script.source.empty()) continue;
        Patterns allow(script.allow), block(script.block);
        auto time =
            script.at_end ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
        WebKitUserScript* us =
            script.world.empty()
                ? webkit_user_script_new(script.source.c_str(), frames_of(script.frames), time, allow.get(),
                                         block.get())
                : webkit_user_script_new_for_world(script.source.c_str(), frames_of(script.frames), time,
                                                   script.world.c_str(), allow.get(), block.get());
        webkit_user_content_manager_add_script(manager, us);
        webkit_user_script_unref(us);
    }
    for (const auto& style : styles) {
        if (style.source.empty()) continue;
        WebKitUserStyleSheet* sheet = style_sheet(style);
        webkit_user_content_manager_add_style_sheet(manager, sheet);
        webkit_user_style_sheet_unref(sheet);
    }
}

// Reports a view's document as gone when a new one commits, which includes the first load, and
// when the view is destroyed. The number is read at that moment; the view still carries it during
// `destroy`.
void watch_extension_documents(App& app, WebKitWebView* view) {
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent e, gpointer app) {
                         if (e == WEBKIT_LOAD_COMMITTED) static_cast<App*>(app)->extension_document_gone(id_of(v));
                     }),
                     &app);
    g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget* v, gpointer app) {
                         static_cast<App*>(app)->extension_document_gone(id_of(WEBKIT_WEB_VIEW(v)));
                     }),
                     &app);
}

bool add_view_style(std::uint64_t view, const UserStyle& style) {
    auto found = views().find(view);
    if (found == views().end() || style.source.empty()) return false;
    WebKitWebView* web_view = found->second;
    auto* added = static_cast<AddedStyles*>(g_object_get_data(G_OBJECT(web_view), kAddedStylesKey));
    // First style on this view: the list and the commit handler are made together, once. The list
    // stays when emptied, so the handler is not connected again.
    if (!added) {
        added = new AddedStyles;
        g_object_set_data_full(G_OBJECT(web_view), kAddedStylesKey, added,
                               +[](gpointer p) { delete static_cast<AddedStyles*>(p); });
        // They belong to the document they were added to, as a page's own would.
        g_signal_connect(web_view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent e, gpointer) {
                             if (e == WEBKIT_LOAD_COMMITTED) drop_added_styles(v, nullptr);
                         }),
                         nullptr);
    }
    WebKitUserStyleSheet* sheet = style_sheet(style);
    webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(web_view), sheet);
    // The list takes over the reference from style_sheet, so there is no unref here.
    added->push_back({style, sheet});
    return true;
}

// Removes one sheet a call: a style added twice needs two removals.
bool remove_view_style(std::uint64_t view, const UserStyle& style) {
    auto found = views().find(view);
    return found != views().end() && drop_added_styles(found->second, &style);
}

// Replaces the view's whole list; an empty one clears it. The strings are borrowed from `patterns`
// for the call.
void allow_cross_origin(std::uint64_t view, const std::vector<std::string>& patterns) {
    auto found = views().find(view);
    if (found == views().end()) return;
    std::vector<const gchar*> list;
    for (const std::string& p : patterns) list.push_back(p.c_str());
    list.push_back(nullptr);
    webkit_web_view_set_cors_allowlist(found->second, patterns.empty() ? nullptr : list.data());
}

// True means the message was ours, even when it is malformed, so that the caller need not handle
// it further. A malformed one is answered without parameters when `pending` goes.
bool receive_extension_message(App& app, WebKitWebView* view, WebKitUserMessage* message) {
    if (g_strcmp0(webkit_user_message_get_name(message), channel::kExtension) != 0) return false;
    auto pending = std::make_shared<Pending>(message);
    GVariant* params = webkit_user_message_get_parameters(message);
    if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE(channel::kExtensionType))) return true;
    const char* world = nullptr;
    const char* body = nullptr;
    const char* origin = nullptr;
    gboolean main = FALSE;
    // `&s` copies nothing: the strings belong to `params`, which the message held by `pending`
    // keeps alive.
    g_variant_get(params, "(&s&s&sb)", &world, &body, &origin, &main);
    app.extension_message(id_of(view), ExtensionMessage{world, body, origin, main != FALSE},
                          [pending](const std::string& text) {
                              if (pending->answered) return;
                              pending->answered = true;
                              webkit_user_message_send_reply(
                                  pending->message,
                                  webkit_user_message_new(channel::kExtension, g_variant_new_string(text.c_str())));
                          });
    return true;
}

struct ExtensionView::Engine {
    WebKitWebView* view = nullptr;
};

struct PageWindow::Engine {
    GtkWindow* window = nullptr;
};

ExtensionView::ExtensionView(App& app, const std::vector<UserScript>& scripts, bool ephemeral)
    : engine_(std::make_unique<Engine>()) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    // Added before the view exists, so the first document already gets them.
    add_user_content(manager, scripts, {});
    engine_->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", AppEngine::shared_context(app),
                                                 "user-content-manager", manager, "is-ephemeral",
                                                 ephemeral ? TRUE : FALSE, nullptr));
    g_object_unref(manager);
    // A new widget's reference is floating; sinking it makes it ours, so the view outlives its
    // removal from a container.
    g_object_ref_sink(engine_->view);
    id_ = id_of(engine_->view);
    keep_committed_document(engine_->view);
    watch_extension_documents(app, engine_->view);
    g_signal_connect(engine_->view, "user-message-received",
                     G_CALLBACK(+[](WebKitWebView* v, WebKitUserMessage* m, gpointer app) -> gboolean {
                         return receive_extension_message(*static_cast<App*>(app), v, m);
                     }),
                     &app);
    g_signal_connect(engine_->view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer self) {
                         auto* me = static_cast<ExtensionView*>(self);
                         // FINISHED comes after a failed load as well, so this call does not prove
                         // that the page arrived.
                         if (e == WEBKIT_LOAD_FINISHED && me->on_loaded_) me->on_loaded_();
                     }),
                     this);
    g_signal_connect(engine_->view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                         auto* me = static_cast<ExtensionView*>(self);
                         if (me->on_close_) me->on_close_();
                     }),
                     this);
}

ExtensionView::~ExtensionView() {
    // Only the handlers given `this` go. Those given the app stay, so the view's destruction still
    // reports its document as gone.
    g_signal_handlers_disconnect_by_data(engine_->view, this);
    // The container holds a reference too; without this the view would live on in it.
    if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(engine_->view)))
        gtk_container_remove(GTK_CONTAINER(parent), GTK_WIDGET(engine_->view));
    g_object_unref(engine_->view);
}

void ExtensionView::load(const std::string& url) { webkit_web_view_load_uri(engine_->view, url.c_str()); }

void ExtensionView::load_html(const std::string& html, const std::string& base) {
    webkit_web_view_load_html(engine_->view, html.c_str(), base.c_str());
}

// Builds the window around a new view but shows only the view inside it: the window appears at the
// first raise(). `view_id_` is a copy, so it stays known after close() destroys the view.
PageWindow::PageWindow(App& app, const std::string& title, const std::vector<UserScript>& scripts, bool ephemeral,
                       int width, int height)
    : engine_(std::make_unique<Engine>()),
      view_(std::make_unique<ExtensionView>(app, scripts, ephemeral)),
      view_id_(view_->id()) {
    engine_->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    g_object_ref_sink(engine_->window);
    give_own_window_group(engine_->window);
    gtk_window_set_title(engine_->window, title.c_str());
    gtk_window_set_default_size(engine_->window, width, height);
    gtk_window_set_position(engine_->window, GTK_WIN_POS_CENTER);
    gtk_container_add(GTK_CONTAINER(engine_->window), GTK_WIDGET(view_->engine_->view));
    gtk_widget_show(GTK_WIDGET(view_->engine_->view));
    // Closed for good: the next request builds a new one.
    g_signal_connect(engine_->window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         // TRUE below keeps GTK from destroying the window, which this object
                         // still refers to.
                         static_cast<PageWindow*>(self)->close();
                         return TRUE;
                     }),
                     this);
    view_->on_close([this] { run_close_later(); });
}

PageWindow::~PageWindow() {
    // A pending idle call would otherwise run on a deleted object.
    if (idle_) g_source_remove(idle_);
    close();
    g_object_unref(engine_->window);
}

void PageWindow::run_close_later() {
    // The page's signal is still running inside the view.
    if (idle_) return;
    idle_ = g_idle_add(+[](gpointer self) -> gboolean {
                           auto* me = static_cast<PageWindow*>(self);
                           // The source ends with this return; a kept id would make the destructor
                           // remove it again.
                           me->idle_ = 0;
                           me->close();
                           return G_SOURCE_REMOVE;
                       },
                       this);
}

// False before the first raise() and again after close().
bool PageWindow::is_open() const { return view_ && gtk_widget_get_visible(GTK_WIDGET(engine_->window)); }

// Does nothing once closed, since the window would come up empty.
void PageWindow::raise() {
    if (!view_) return;
    gtk_window_deiconify(engine_->window);
    gtk_window_present(engine_->window);
}

// Final: the view is destroyed first, which takes it out of the window, and no later call brings
// it back. A second call, such as the destructor's, does nothing.
void PageWindow::close() {
    if (!view_) return;
    view_.reset();
    gtk_widget_hide(GTK_WIDGET(engine_->window));
}

}  // namespace vyre::shell
