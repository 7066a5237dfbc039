// The program's part inside each web process. Every message a page sends
// leaves through the engine's channel of the one page it belongs to, with
// the frame's own origin and place, so native code knows who asks; and
// every page gets the page configuration of its own window, before any of
// its scripts runs.
#include <webkit2/webkit-web-extension.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "shell/embedded_scripts.h"
#include "shell/page_channel.h"

namespace {

namespace channel = vyre::shell::channel;
namespace embedded = vyre::shell::embedded;

struct Identity {
    std::string label;
    std::string page_config;  // JSON
};

WebKitWebExtension* the_extension = nullptr;
std::string unnamed_page_config;
std::string frame_rules;
std::unordered_map<guint64, Identity> named_pages;

// GVariant strings must be UTF-8; a page's text may hold anything.
GVariant* variant_text(const char* text) {
    gchar* valid = g_utf8_make_valid(text ? text : "", -1);
    GVariant* v = g_variant_new_string(valid);
    g_free(valid);
    return v;
}

void name_page(GVariant* v) {
    guint64 page = 0;
    const char* label = nullptr;
    const char* config = nullptr;
    g_variant_get(v, "(t&s&s)", &page, &label, &config);
    named_pages[page] = Identity{label, config};
}

// Native code names a page it has just made, through a page that already
// exists in this process (the opener), or through the page itself.
gboolean on_page_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), channel::kIdentity) != 0) return FALSE;
    GVariant* params = webkit_user_message_get_parameters(message);
    if (params && g_variant_is_of_type(params, G_VARIANT_TYPE(channel::kIdentityType))) name_page(params);
    return TRUE;
}

// Reads, in a world of its own that no page script can change, what the
// right click's node has of the selection (in a field too), its document's
// address when that is a subframe's, and its media element's kind.
constexpr const char* kReadClickFacts = R"((node) => {
  const doc = node.ownerDocument || node;
  const win = doc.defaultView;
  let selection = '';
  const field = doc.activeElement;
  if (field && (field.localName === 'textarea' || field.localName === 'input')) {
    try { selection = field.value.substring(field.selectionStart, field.selectionEnd); } catch (_) {}
  }
  if (!selection && win) selection = String(win.getSelection());
  const element = node.nodeType === 1 ? node : node.parentElement;
  const media = element ? element.closest('video, audio') : null;
  return [selection, win && win !== win.top ? String(doc.URL) : '', media ? media.localName : ''];
})";

std::string string_at(JSCValue* array, unsigned index) {
    JSCValue* v = jsc_value_object_get_property_at_index(array, index);
    std::string out;
    if (jsc_value_is_string(v)) {
        char* text = jsc_value_to_string(v);
        out = text;
        g_free(text);
    }
    g_object_unref(v);
    return out;
}

gboolean on_context_menu(WebKitWebPage*, WebKitContextMenu* menu, WebKitWebHitTestResult* hit, gpointer) {
    static WebKitScriptWorld* const world = webkit_script_world_new_with_name("vyre-context-menu");
    std::string facts[3];
    if (JSCValue* node = webkit_web_hit_test_result_get_js_node(hit, world)) {
        if (jsc_value_is_object(node)) {
            JSCContext* context = jsc_value_get_context(node);
            JSCValue* read = jsc_context_evaluate(context, kReadClickFacts, -1);
            JSCValue* got = jsc_value_is_function(read)
                                ? jsc_value_function_call(read, JSC_TYPE_VALUE, node, G_TYPE_NONE)
                                : nullptr;
            if (got && jsc_value_is_array(got))
                for (unsigned i = 0; i < 3; ++i) facts[i] = string_at(got, i);
            if (got) g_object_unref(got);
            g_object_unref(read);
            if (jsc_context_get_exception(context)) jsc_context_clear_exception(context);
        }
        g_object_unref(node);
    }
    webkit_context_menu_set_user_data(menu, g_variant_new("(@s@s@s)", variant_text(facts[0].c_str()),
                                                          variant_text(facts[1].c_str()),
                                                          variant_text(facts[2].c_str())));
    return FALSE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
    g_signal_connect(page, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

// Where a frame keeps its page world's context.
const GQuark kContextKey = g_quark_from_static_string("vyre-context");

// Each document's realm in a world gets a number of its own, as a global no
// script can change or remove. The engine keeps one context and one global
// (the window proxy) for a frame and world across its documents, so that
// number is what tells them apart; a popup's first blank document that lives
// on into its first page keeps its realm, and so does a page restored from
// the back-forward cache.
constexpr const char* kRealmGlobal = "__VYRE_REALM__";
guint64 last_realm = 0;

// The realm the frame's page-world global stands for now; 0 for none.
guint64 realm_now(JSCContext* context) {
    JSCValue* global = jsc_context_get_global_object(context);
    JSCValue* mark = jsc_value_object_get_property(global, kRealmGlobal);
    const guint64 realm = jsc_value_is_number(mark) ? static_cast<guint64>(jsc_value_to_double(mark)) : 0;
    g_object_unref(mark);
    g_object_unref(global);
    if (jsc_context_get_exception(context)) jsc_context_clear_exception(context);
    return realm;
}

// Numbers a new document's realm, once.
guint64 number_realm(JSCContext* context, JSCValue* global) {
    if (guint64 realm = realm_now(context)) return realm;
    JSCValue* mark = jsc_value_new_number(context, static_cast<double>(++last_realm));
    jsc_value_object_define_property_data(global, kRealmGlobal, JSCValuePropertyFlags(0), mark);
    g_object_unref(mark);
    if (jsc_context_get_exception(context)) jsc_context_clear_exception(context);
    return realm_now(context);
}

// What the web process gave one document knows that document: its page, its
// frame, whether that is the main frame, and its realm in the page world. The
// frame may go first, and may hold another document by the time of a call:
// what a document kept never speaks for the frame's next one.
struct FrameSource {
    guint64 page;
    bool main;
    guint64 realm;
    GWeakRef frame;
    std::string origin;  // when fixed: the document's origin it speaks for

    FrameSource(guint64 p, WebKitFrame* f, guint64 r)
        : page(p), main(webkit_frame_is_main_frame(f) != FALSE), realm(r) {
        g_weak_ref_init(&frame, f);
    }
    ~FrameSource() { g_weak_ref_clear(&frame); }
};

// The frame `source` was made in, while it still holds the document it was
// made for; null otherwise.
WebKitFrame* current_frame(FrameSource* source) {
    auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&source->frame));
    if (!frame) return nullptr;
    JSCContext* context = source->realm ? webkit_frame_get_js_context(frame) : nullptr;
    const bool same = context && realm_now(context) == source->realm;
    if (context) g_object_unref(context);
    if (same) return frame;
    g_object_unref(frame);
    return nullptr;
}

// One command on its way: the page's callback waits for the answer.
struct Call {
    JSCValue* callback;
};

constexpr const char* kRefusedMessage = "[Vyre] the message is not allowed";

void answer(JSCValue* callback, const char* reply, const char* error) {
    JSCContext* context = jsc_value_get_context(callback);
    JSCValue* first = reply ? jsc_value_new_string(context, reply) : jsc_value_new_null(context);
    JSCValue* second = jsc_value_new_string(context, error ? error : "");
    JSCValue* result = jsc_value_function_call(callback, JSC_TYPE_VALUE, first, JSC_TYPE_VALUE, second, G_TYPE_NONE);
    if (result) g_object_unref(result);
    g_object_unref(first);
    g_object_unref(second);
}

void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<Call*>(data);
    GError* error = nullptr;
    WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
    GVariant* params = reply ? webkit_user_message_get_parameters(reply) : nullptr;
    if (params && g_variant_is_of_type(params, G_VARIANT_TYPE_STRING))
        answer(call->callback, g_variant_get_string(params, nullptr), nullptr);
    else
        answer(call->callback, nullptr, (std::string("[Vyre] ") + (error ? error->message : "no answer")).c_str());
    if (error) g_error_free(error);
    if (reply) g_object_unref(reply);
    g_object_unref(call->callback);
    delete call;
}

// The frame's page-world context, also held by the frame until its next
// document or its end, with its global (the caller's) and its
// realm's number. Dropping a context's last reference tells the engine that
// its global's whole object graph is abandoned, which it takes for a tenth
// of the heap: done for every frame of a page as it loads, that brings one
// collection after another forward.
JSCContext* held_document(WebKitFrame* frame, JSCValue** global, guint64* realm) {
    JSCContext* context = webkit_frame_get_js_context(frame);
    if (!context) return nullptr;
    g_object_set_qdata_full(G_OBJECT(frame), kContextKey, g_object_ref(context), g_object_unref);
    *global = jsc_context_get_global_object(context);
    *realm = number_realm(context, *global);
    return context;
}

// The frame's own origin as its document has it: "null" for an opaque one
// (a sandboxed document), whatever its address says. `document` cannot be
// replaced on a window, and the origin is read natively, so page code cannot
// change the answer. No script world of our own: the engine would give every
// frame a second global for it, about 0.17 MiB each.
std::string own_origin(WebKitFrame* frame) {
    JSCContext* context = webkit_frame_get_js_context(frame);
    if (!context) return "null";
    JSCValue* global = jsc_context_get_global_object(context);
    JSCValue* document = jsc_value_object_get_property(global, "document");
    std::string text;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    WebKitDOMNode* node = jsc_value_is_object(document) ? webkit_dom_node_for_js_value(document) : nullptr;
    if (node && WEBKIT_DOM_IS_DOCUMENT(node)) {
        gchar* origin = webkit_dom_document_get_origin(WEBKIT_DOM_DOCUMENT(node));
        text = origin ? origin : "";
        g_free(origin);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(document);
    g_object_unref(global);
    g_object_unref(context);
    return text.empty() ? "null" : text;
}

// The page and the document's own origin; none when the page or the frame
// is gone or the frame holds another document, and the callback is then
// answered with `refusal`.
std::optional<std::pair<WebKitWebPage*, std::string>> sender(FrameSource* source, JSCValue* callback,
                                                              const std::string& refusal) {
    WebKitWebPage* page = webkit_web_extension_get_page(the_extension, source->page);
    WebKitFrame* frame = page ? current_frame(source) : nullptr;
    if (!frame) {
        answer(callback, nullptr, refusal.c_str());
        return std::nullopt;
    }
    std::string origin = own_origin(frame);
    g_object_unref(frame);
    gchar* valid = g_utf8_make_valid(origin.c_str(), -1);
    origin = valid;
    g_free(valid);
    if (!source->origin.empty() && origin != source->origin) {
        answer(callback, nullptr, refusal.c_str());
        return std::nullopt;
    }
    return std::make_pair(page, std::move(origin));
}

void send_to_view(WebKitWebPage* page, const char* name, GVariant* params, JSCValue* callback) {
    auto* call = new Call{JSC_VALUE(g_object_ref(callback))};
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(name, params), nullptr, on_answer, call);
}

void post(double id, const char* command, const char* arguments, JSCValue* callback, FrameSource* source) {
    if (!std::isfinite(id)) return answer(callback, nullptr, "[Vyre] the page is gone");
    auto from = sender(source, callback, std::string("Command ") + (command ? command : "") + " not allowed");
    if (!from) return;
    if (arguments && std::strlen(arguments) > channel::kMaxArgumentBytes)
        return answer(callback, nullptr, (std::string("the arguments of ") + command + " are too large").c_str());
    GVariant* params = g_variant_new("(x@s@ssb)", static_cast<gint64>(id), variant_text(command),
                                     variant_text(arguments), from->second.c_str(), source->main ? TRUE : FALSE);
    send_to_view(from->first, channel::kInvoke, params, callback);
}

// A text for one of the window's named handlers.
void post_message(const char* name, const char* body, JSCValue* callback, FrameSource* source) {
    auto from = sender(source, callback, kRefusedMessage);
    if (!from) return;
    if (body && std::strlen(body) > channel::kMaxArgumentBytes)
        return answer(callback, nullptr, "[Vyre] the message is too large");
    GVariant* params = g_variant_new("(@s@ssb)", variant_text(name), variant_text(body), from->second.c_str(),
                                     source->main ? TRUE : FALSE);
    send_to_view(from->first, channel::kMessage, params, callback);
}

const Identity* identity_of(const FrameSource* source) {
    auto named = named_pages.find(source->page);
    return named == named_pages.end() ? nullptr : &named->second;
}

// The label the page's window has now (null while it is not named yet).
char* label_of(const FrameSource* source) {
    const Identity* identity = identity_of(source);
    return identity ? g_strdup(identity->label.c_str()) : nullptr;
}

bool still_current(FrameSource* source) {
    WebKitFrame* frame = current_frame(source);
    if (frame) g_object_unref(frame);
    return frame != nullptr;
}

// The page configuration of the page's window as it is named now, as JSON.
char* config_of(const FrameSource* source) {
    const Identity* identity = identity_of(source);
    return g_strdup(identity ? identity->page_config.c_str() : unnamed_page_config.c_str());
}

// The page world's one way out, bound to its frame: a command ("invoke"), a
// text for a named handler ("message"), the window's label ("label") or its
// page configuration ("config"). One function rather than one for each:
// every frame of a page gets it.
char* page_channel(const char* kind, double id, const char* name, const char* text, JSCValue* callback,
                   gpointer data) {
    auto* source = static_cast<FrameSource*>(data);
    // Refused at once: the engine would run no reaction of the old
    // document's promises to a later answer.
    if (!still_current(source)) {
        if (g_strcmp0(kind, "invoke") == 0)
            return g_strdup(("Command " + std::string(name ? name : "") + " not allowed").c_str());
        return g_strcmp0(kind, "message") == 0 ? g_strdup(kRefusedMessage) : nullptr;
    }
    if (g_strcmp0(kind, "label") == 0) return label_of(source);
    if (g_strcmp0(kind, "config") == 0) return config_of(source);
    if (!callback || !jsc_value_is_function(callback)) return nullptr;
    if (g_strcmp0(kind, "invoke") == 0) post(id, name, text, callback, source);
    else if (g_strcmp0(kind, "message") == 0) post_message(name, text, callback, source);
    return nullptr;
}

// What an extension's own page says, from its main world; which extension
// speaks is the page's origin, read natively. Content scripts speak through
// a message handler of their world's own (no world here: the engine would
// build the world a global in every frame).
void post_extension(const char* body, JSCValue* callback, gpointer data) {
    if (!callback || !jsc_value_is_function(callback)) return;
    auto* source = static_cast<FrameSource*>(data);
    auto from = sender(source, callback, kRefusedMessage);
    if (!from) return;
    if (body && std::strlen(body) > channel::kMaxArgumentBytes)
        return answer(callback, nullptr, "[Vyre] the message is too large");
    GVariant* params = g_variant_new("(s@ssb)", "", variant_text(body), from->second.c_str(), source->main ? TRUE : FALSE);
    send_to_view(from->first, channel::kExtension, params, callback);
}

void give_extension_channel(JSCContext* context, JSCValue* global, WebKitWebPage* page, WebKitFrame* frame,
                            guint64 realm) {
    JSCValue* fn = jsc_value_new_function(
        context, nullptr, G_CALLBACK(post_extension),
        new FrameSource(webkit_web_page_get_id(page), frame, realm),
        [](gpointer d) { delete static_cast<FrameSource*>(d); }, G_TYPE_NONE, 2, G_TYPE_STRING, JSC_TYPE_VALUE);
    jsc_value_object_define_property_data(global, "__vyreExtensionPost", JSC_VALUE_PROPERTY_CONFIGURABLE, fn);
    g_object_unref(fn);
}

// The page world's context of the document `source` was made for, while its
// frame still holds that document; null otherwise.
JSCContext* frame_context(FrameSource* source, WebKitFrame** frame_out = nullptr) {
    WebKitFrame* frame = current_frame(source);
    if (!frame) return nullptr;
    JSCContext* context = webkit_frame_get_js_context(frame);
    if (frame_out) *frame_out = frame;
    else g_object_unref(frame);
    return context;
}

// Replaces the stand-in `name` on the page world's global with the plain
// property it stands for.
void settle(JSCContext* context, const char* name, JSCValuePropertyFlags flags, JSCValue* value) {
    JSCValue* global = jsc_context_get_global_object(context);
    jsc_value_object_define_property_data(global, name, flags, value);
    g_object_unref(global);
    if (jsc_context_get_exception(context)) jsc_context_clear_exception(context);
}

constexpr auto kConfigFlags = JSCValuePropertyFlags(JSC_VALUE_PROPERTY_CONFIGURABLE | JSC_VALUE_PROPERTY_ENUMERABLE |
                                                    JSC_VALUE_PROPERTY_WRITABLE);

// `vyreConfig` at its first read: the configuration the window has now, from
// then on a plain property, as an assignment would have made it.
JSCValue* read_config(gpointer data) {
    auto* source = static_cast<FrameSource*>(data);
    JSCContext* context = frame_context(source);
    if (!context) return jsc_value_new_undefined(jsc_context_get_current());
    char* text = config_of(source);
    JSCValue* value = jsc_value_new_from_json(context, text);
    g_free(text);
    if (!value) value = jsc_value_new_undefined(context);
    settle(context, "vyreConfig", kConfigFlags, value);
    g_object_unref(context);
    return value;
}

void write_config(JSCValue* value, gpointer data) {
    JSCContext* context = frame_context(static_cast<FrameSource*>(data));
    if (!context) return;
    settle(context, "vyreConfig", kConfigFlags, value);
    g_object_unref(context);
}

// `__VYRE_IPC__` at its first read, bound to its frame; not locked, so a page
// may wrap it like any other of its globals.
JSCValue* read_ipc(gpointer data) {
    auto* source = static_cast<FrameSource*>(data);
    WebKitFrame* frame = nullptr;
    JSCContext* context = frame_context(source, &frame);
    if (!context) return jsc_value_new_undefined(jsc_context_get_current());
    // The channel speaks for this document's origin alone.
    auto* bound = new FrameSource(source->page, frame, source->realm);
    bound->origin = own_origin(frame);
    JSCValue* fn = jsc_value_new_function(
        context, nullptr, G_CALLBACK(page_channel), bound, [](gpointer d) { delete static_cast<FrameSource*>(d); },
        G_TYPE_STRING, 5, G_TYPE_STRING, G_TYPE_DOUBLE, G_TYPE_STRING, G_TYPE_STRING, JSC_TYPE_VALUE);
    g_object_unref(frame);
    const std::string_view script = embedded::script_ipc();
    JSCValue* make = jsc_context_evaluate(context, script.data(), static_cast<gssize>(script.size()));
    JSCValue* ipc = make && jsc_value_is_function(make)
                        ? jsc_value_function_call(make, JSC_TYPE_VALUE, fn, G_TYPE_NONE)
                        : nullptr;
    if (make) g_object_unref(make);
    g_object_unref(fn);
    if (!ipc) ipc = jsc_value_new_undefined(context);
    settle(context, "__VYRE_IPC__", JSC_VALUE_PROPERTY_CONFIGURABLE, ipc);
    g_object_unref(context);
    return ipc;
}

// The frame rules, made anew at each read, in the frame the global belongs to
// whichever frame reads it. The scripts that need them read it once.
JSCValue* read_frame_rules(gpointer data) {
    JSCContext* context = frame_context(static_cast<FrameSource*>(data));
    if (!context) return jsc_value_new_undefined(jsc_context_get_current());
    JSCValue* rules = jsc_context_evaluate(context, frame_rules.data(), static_cast<gssize>(frame_rules.size()));
    if (!rules) rules = jsc_value_new_undefined(context);
    g_object_unref(context);
    return rules;
}

// The engine's dialog request does not say which frame asks, so each
// frame's alert, confirm and prompt tell native code its own origin, read
// natively, just before they ask and that they are done after. Wrapped
// before any page script runs, the engine's own functions are out of the
// page's reach; the page may still replace the wrappers.
constexpr const char* kDialogWrapper = R"js((function (mark) {
  'use strict';
  const g = globalThis, apply = Reflect.apply, define = Object.defineProperty;
  for (const name of ['alert', 'confirm', 'prompt']) {
    const engine = g[name];
    if (typeof engine !== 'function') continue;
    const own = {[name](...args) { mark(true); try { return apply(engine, g, args); } finally { mark(false); } }}[name];
    define(g, name, {value: own, writable: true, enumerable: true, configurable: true});
  }
}))js";

void mark_dialog(gboolean starting, gpointer data) {
    auto* source = static_cast<FrameSource*>(data);
    WebKitWebPage* page = webkit_web_extension_get_page(the_extension, source->page);
    WebKitFrame* frame = current_frame(source);
    if (page && frame) {
        std::string origin = starting ? own_origin(frame) : "";
        webkit_web_page_send_message_to_view(
            page, webkit_user_message_new(channel::kDialogAsker, variant_text(origin.c_str())), nullptr, nullptr,
            nullptr);
    }
    if (frame) g_object_unref(frame);
}

void wrap_dialogs(JSCContext* context, guint64 page, WebKitFrame* frame, guint64 realm) {
    JSCValue* mark = jsc_value_new_function(
        context, nullptr, G_CALLBACK(mark_dialog), new FrameSource(page, frame, realm),
        [](gpointer d) { delete static_cast<FrameSource*>(d); }, G_TYPE_NONE, 1, G_TYPE_BOOLEAN);
    JSCValue* wrap = jsc_context_evaluate(context, kDialogWrapper, -1);
    if (wrap && jsc_value_is_function(wrap))
        if (JSCValue* done = jsc_value_function_call(wrap, JSC_TYPE_VALUE, mark, G_TYPE_NONE)) g_object_unref(done);
    if (wrap) g_object_unref(wrap);
    g_object_unref(mark);
    if (jsc_context_get_exception(context)) jsc_context_clear_exception(context);
}

// A new window, before any of its scripts: the page world gets its
// configuration, the IPC object and the frame rules, bound to this frame.
// All three are stand-ins defined natively until their first read, which
// makes them: most frames of a page never touch them, and running a script
// in each costs every frame. A popup's first window lives on into its first
// page, so this may come twice for one.
void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    guint64 id = webkit_web_page_get_id(page);
    auto named = named_pages.find(id);
    const std::string& config = named == named_pages.end() ? unnamed_page_config : named->second.page_config;

    JSCValue* global = nullptr;
    guint64 realm = 0;
    JSCContext* context = held_document(frame, &global, &realm);
    if (!context) return;
    wrap_dialogs(context, id, frame, realm);
    auto release = [](gpointer d) { delete static_cast<FrameSource*>(d); };
    if (!config.empty())
        jsc_value_object_define_property_accessor(
            global, "vyreConfig", JSCValuePropertyFlags(JSC_VALUE_PROPERTY_CONFIGURABLE | JSC_VALUE_PROPERTY_ENUMERABLE),
            JSC_TYPE_VALUE, G_CALLBACK(read_config), G_CALLBACK(write_config),
            new FrameSource(id, frame, realm), release);
    // The page may have locked the name in a popup's first window.
    if (jsc_context_get_exception(context)) jsc_context_clear_exception(context);
    if (!jsc_value_object_has_property(global, "__VYRE_IPC__"))
        jsc_value_object_define_property_accessor(global, "__VYRE_IPC__", JSC_VALUE_PROPERTY_CONFIGURABLE,
                                                  JSC_TYPE_VALUE, G_CALLBACK(read_ipc), nullptr,
                                                  new FrameSource(id, frame, realm), release);
    if (!frame_rules.empty())
        jsc_value_object_define_property_accessor(global, channel::kFrameRulesGlobal, JSC_VALUE_PROPERTY_CONFIGURABLE,
                                                  JSC_TYPE_VALUE, G_CALLBACK(read_frame_rules), nullptr,
                                                  new FrameSource(id, frame, realm), release);
    if (jsc_context_get_exception(context)) jsc_context_clear_exception(context);
    // An extension's own page speaks for that extension from its main world.
    const char* uri = webkit_frame_get_uri(frame);
    if (uri && g_str_has_prefix(uri, channel::kExtensionPagePrefix))
        give_extension_channel(context, global, page, frame, realm);
    g_object_unref(global);
    g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
    the_extension = extension;
    auto* startup = const_cast<GVariant*>(data);
    if (startup && g_variant_is_of_type(startup, G_VARIANT_TYPE(channel::kStartupType))) {
        GVariant* pages = nullptr;
        const char* unnamed = nullptr;
        const char* rules = nullptr;
        g_variant_get(startup, "(&s&s@a(tss))", &unnamed, &rules, &pages);
        unnamed_page_config = unnamed;
        frame_rules = rules;
        GVariantIter iter;
        g_variant_iter_init(&iter, pages);
        while (GVariant* page = g_variant_iter_next_value(&iter)) {
            name_page(page);
            g_variant_unref(page);
        }
        g_variant_unref(pages);
    }
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     nullptr);
}
