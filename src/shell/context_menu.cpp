// App code's entries in a window's context menu, as WebKit menu items whose
// actions report the choice.
#include "shell/context_menu.h"

#include <atomic>

#include "shell/native.h"
#include "shell/page_channel.h"

namespace vyre::shell {

namespace {

// Merges two sources: the engine's hit test, which knows links, media and editability, and the
// facts attached to the menu as user data, which add the selection, the subframe and the kind of
// media. Without those facts the fields they fill stay empty.
ContextMenuHit hit_of(WebKitWebView* view, WebKitContextMenu* menu, WebKitHitTestResult* hit) {
    ContextMenuHit h;
    const char* page = webkit_web_view_get_uri(view);
    h.page_url = page ? page : "";
    if (webkit_hit_test_result_context_is_link(hit)) h.link_url = webkit_hit_test_result_get_link_uri(hit);
    std::string media;
    // The type is checked first because g_variant_get needs a variant that fits its format string.
    // The `&s` parts are borrowed from the variant, so they are copied into strings here.
    if (GVariant* facts = webkit_context_menu_get_user_data(menu);
        facts && g_variant_is_of_type(facts, G_VARIANT_TYPE(channel::kContextMenuFactsType))) {
        const char *selection = nullptr, *frame = nullptr, *kind = nullptr;
        g_variant_get(facts, "(&s&s&s)", &selection, &frame, &kind);
        h.selection = selection;
        h.frame_url = frame;
        media = kind;
    }
    if (webkit_hit_test_result_context_is_image(hit)) {
        h.media_type = "image";
        h.src_url = webkit_hit_test_result_get_image_uri(hit);
    } else if (webkit_hit_test_result_context_is_media(hit)) {
        // The hit test has one answer for both kinds of media, so the attached facts decide;
        // without them a media element counts as video.
        h.media_type = media == "audio" ? "audio" : "video";
        h.src_url = webkit_hit_test_result_get_media_uri(hit);
    }
    h.editable = webkit_hit_test_result_context_is_editable(hit);
    return h;
}

// The engine reads an underscore in a label as a mnemonic mark; app code's
// labels are plain text.
std::string plain_label(const std::string& label) {
    // "save_as" becomes "save__as", which the menu shows as "save_as".
    std::string out;
    for (char c : label) out += c == '_' ? "__" : std::string(1, c);
    return out;
}

// A new action name for each item: the menu's action group is the engine's.
std::string action_name() {
    static std::atomic<unsigned> last{0};
    return "vyre-context-item-" + std::to_string(++last);
}

// Builds one item, calling itself for the children of a submenu. It moves `chosen` out of the
// entry, so an entry can be turned into an item only once.
WebKitContextMenuItem* item_for(ContextMenuEntry& entry) {
    using Kind = ContextMenuEntry::Kind;
    if (entry.kind == Kind::Separator) return webkit_context_menu_item_new_separator();
    if (entry.kind == Kind::Submenu) {
        WebKitContextMenu* submenu = webkit_context_menu_new();
        for (auto& child : entry.entries) webkit_context_menu_append(submenu, item_for(child));
        return webkit_context_menu_item_new_with_submenu(plain_label(entry.label).c_str(), submenu);
    }
    std::string name = action_name();
    GSimpleAction* action = nullptr;
    GVariant* target = nullptr;
    if (entry.kind == Kind::Check) {
        action = g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(entry.checked));
    } else if (entry.kind == Kind::Radio) {
        // A radio item is an action whose state is its target when checked.
        action = g_simple_action_new_stateful(name.c_str(), G_VARIANT_TYPE_STRING,
                                              g_variant_new_string(entry.checked ? "on" : "off"));
        // The item shows as checked while the action's state equals this target: "on" matches,
        // "off" does not.
        target = g_variant_new_string("on");
    } else {
        action = g_simple_action_new(name.c_str(), nullptr);
    }
    g_simple_action_set_enabled(action, entry.enabled);
    // The closure owns the heap copy of the callback and deletes it when the closure itself goes,
    // so the callback lives as long as the action may fire. With a handler on "activate", GIO does
    // not toggle a check item's state by itself; app code only hears of the choice.
    g_signal_connect_data(action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
                              auto& chosen = *static_cast<std::function<void()>*>(data);
                              if (chosen) chosen();
                          }),
                          new std::function<void()>(std::move(entry.chosen)),
                          +[](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
                          GConnectFlags(0));
    WebKitContextMenuItem* item = webkit_context_menu_item_new_from_gaction(G_ACTION(action), plain_label(entry.label).c_str(), target);
    // The item holds its own reference to the action, so this one is dropped.
    g_object_unref(action);
    return item;
}

// Returns FALSE on every path, so the engine still shows its menu, with or without added entries;
// TRUE would suppress it.
gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                         gpointer data) {
    auto* window = static_cast<Window*>(data);
    const ContextMenuFn& extend = window->app().context_menu();
    if (!extend) return FALSE;
    auto entries = extend(*window, hit_of(view, menu, hit));
    if (entries.empty()) return FALSE;
    // The separator divides the engine's items from the app's; in an empty menu it would stand at
    // the top with nothing above it.
    if (webkit_context_menu_get_n_items(menu) > 0) webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    for (auto& entry : entries) webkit_context_menu_append(menu, item_for(entry));
    return FALSE;
}

}  // namespace

// The handler keeps a bare pointer to `window`, which must stay valid for as long as the view can
// emit the signal.
void extend_context_menu(Window& window, WebKitWebView* view) {
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), &window);
}

}  // namespace vyre::shell
