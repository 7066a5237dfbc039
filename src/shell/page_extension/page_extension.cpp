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
#include <vector>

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
WebKitScriptWorld* bridge_world = nullptr;
std::string unnamed_page_config;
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

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
}

// What a frame's `post` knows of where it was made. The frame may go first.
struct FrameSource {
    guint64 page;
    bool main;
    GWeakRef frame;

    FrameSource(guint64 p, WebKitFrame* f) : page(p), main(webkit_frame_is_main_frame(f) != FALSE) {
        g_weak_ref_init(&frame, f);
    }
    ~FrameSource() { g_weak_ref_clear(&frame); }
};

// One command on its way: the page's callback waits for the answer.
struct Call {
    JSCValue* callback;
};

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

// The frame's own origin as its document has it: "null" for an opaque one
// (a sandboxed document), whatever its address says. Read in the bridge's
// world, where page code cannot shadow it.
std::string own_origin(WebKitFrame* frame) {
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, bridge_world);
    JSCValue* origin = context ? jsc_context_evaluate(context, "self.origin", -1) : nullptr;
    std::string text;
    if (origin && jsc_value_is_string(origin)) {
        gchar* s = jsc_value_to_string(origin);
        text = s ? s : "";
        g_free(s);
    }
    if (origin) g_object_unref(origin);
    if (context) g_object_unref(context);
    return text.empty() ? "null" : text;
}

// The page and the frame's own origin, or none once either is gone (the
// callback has then had its answer).
std::optional<std::pair<WebKitWebPage*, std::string>> sender(FrameSource* source, JSCValue* callback) {
    WebKitWebPage* page = webkit_web_extension_get_page(the_extension, source->page);
    auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&source->frame));
    if (!page || !frame) {
        if (frame) g_object_unref(frame);
        answer(callback, nullptr, "[Vyre] the page is gone");
        return std::nullopt;
    }
    std::string origin = own_origin(frame);
    g_object_unref(frame);
    gchar* valid = g_utf8_make_valid(origin.c_str(), -1);
    origin = valid;
    g_free(valid);
    return std::make_pair(page, std::move(origin));
}

void send_to_view(WebKitWebPage* page, const char* name, GVariant* params, JSCValue* callback) {
    auto* call = new Call{JSC_VALUE(g_object_ref(callback))};
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(name, params), nullptr, on_answer, call);
}

void post(double id, const char* command, const char* arguments, JSCValue* callback, gpointer data) {
    if (!callback || !jsc_value_is_function(callback)) return;
    if (!std::isfinite(id)) return answer(callback, nullptr, "[Vyre] the page is gone");
    auto from = sender(static_cast<FrameSource*>(data), callback);
    if (!from) return;
    if (arguments && std::strlen(arguments) > channel::kMaxArgumentBytes)
        return answer(callback, nullptr, (std::string("the arguments of ") + command + " are too large").c_str());
    GVariant* params = g_variant_new("(x@s@ssb)", static_cast<gint64>(id), variant_text(command),
                                     variant_text(arguments), from->second.c_str(),
                                     static_cast<FrameSource*>(data)->main ? TRUE : FALSE);
    send_to_view(from->first, channel::kInvoke, params, callback);
}

// A text for one of the window's named handlers.
void post_message(const char* name, const char* body, JSCValue* callback, gpointer data) {
    if (!callback || !jsc_value_is_function(callback)) return;
    auto from = sender(static_cast<FrameSource*>(data), callback);
    if (!from) return;
    if (body && std::strlen(body) > channel::kMaxArgumentBytes)
        return answer(callback, nullptr, "[Vyre] the message is too large");
    GVariant* params = g_variant_new("(@s@ssb)", variant_text(name), variant_text(body), from->second.c_str(),
                                     static_cast<FrameSource*>(data)->main ? TRUE : FALSE);
    send_to_view(from->first, channel::kMessage, params, callback);
}

// Runs `script` (a function expression) in `context` and calls it with
// `args`, which it releases.
void call_script(JSCContext* context, std::string_view script, std::vector<JSCValue*> args) {
    JSCValue* fn = jsc_context_evaluate(context, script.data(), static_cast<gssize>(script.size()));
    if (fn && jsc_value_is_function(fn)) {
        JSCValue* result = jsc_value_function_callv(fn, args.size(), args.data());
        if (result) g_object_unref(result);
    }
    if (fn) g_object_unref(fn);
    for (JSCValue* v : args) g_object_unref(v);
}

// The label the page's window has now, for the page world's IPC object.
char* label_of(gpointer data) {
    auto named = named_pages.find(*static_cast<guint64*>(data));
    return named == named_pages.end() ? nullptr : g_strdup(named->second.label.c_str());
}

// A new window, before any of its scripts: the page world gets its
// configuration and the IPC object, bound to this frame. A popup's first
// window lives on into its first page, so this may come twice for one.
void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    guint64 id = webkit_web_page_get_id(page);
    auto named = named_pages.find(id);
    const std::string& config = named == named_pages.end() ? unnamed_page_config : named->second.page_config;

    JSCContext* context = webkit_frame_get_js_context(frame);
    if (!config.empty()) {
        JSCValue* value = jsc_value_new_from_json(context, config.c_str());
        if (value) {
            jsc_context_set_value(context, "vyreConfig", value);
            g_object_unref(value);
        }
    }
    JSCValue* post_fn = jsc_value_new_function(
        context, nullptr, G_CALLBACK(post), new FrameSource(id, frame),
        [](gpointer d) { delete static_cast<FrameSource*>(d); }, G_TYPE_NONE, 4, G_TYPE_DOUBLE, G_TYPE_STRING,
        G_TYPE_STRING, JSC_TYPE_VALUE);
    JSCValue* message_fn = jsc_value_new_function(
        context, nullptr, G_CALLBACK(post_message), new FrameSource(id, frame),
        [](gpointer d) { delete static_cast<FrameSource*>(d); }, G_TYPE_NONE, 3, G_TYPE_STRING, G_TYPE_STRING,
        JSC_TYPE_VALUE);
    JSCValue* label = jsc_value_new_function(context, nullptr, G_CALLBACK(label_of), new guint64(id),
                                             [](gpointer d) { delete static_cast<guint64*>(d); }, G_TYPE_STRING, 0);
    call_script(context, embedded::script_ipc(), {post_fn, label, message_fn});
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
        g_variant_get(startup, "(&s@a(tss))", &unnamed, &pages);
        unnamed_page_config = unnamed;
        GVariantIter iter;
        g_variant_iter_init(&iter, pages);
        while (GVariant* page = g_variant_iter_next_value(&iter)) {
            name_page(page);
            g_variant_unref(page);
        }
        g_variant_unref(pages);
    }
    bridge_world = webkit_script_world_new_with_name(channel::kBridgeWorld);
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     nullptr);
}
