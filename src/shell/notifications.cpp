#include <libnotify/notify.h>

#include "shell/plugins.h"

namespace vyre::shell {

struct NotificationPlugin::Shown {
    NotificationPlugin* owner;
    std::string key;
    NotifyNotification* notification;
    std::function<void()> on_click;
};

namespace {

bool has_capability(GList* caps, const char* name) {
    for (GList* l = caps; l; l = l->next)
        if (g_strcmp0(static_cast<const char*>(l->data), name) == 0) return true;
    return false;
}

}  // namespace

NotificationPlugin::~NotificationPlugin() {
    for (auto& [key, shown] : shown_) {
        g_object_unref(shown->notification);
        delete shown;
    }
}

bool NotificationPlugin::start(const std::string& app_name) {
    if (started_) return true;
    if (!notify_init(app_name.c_str())) return false;
    GList* caps = notify_get_server_caps();
    if (!caps) {
        notify_uninit();
        return false;
    }
    started_ = true;
    actions_ = has_capability(caps, "actions");
    markup_ = has_capability(caps, "body-markup");
    g_list_free_full(caps, g_free);
    return true;
}

Result<void> NotificationPlugin::show(const std::string& key, const std::string& title, const std::string& body,
                                      std::function<void()> on_click) {
    if (!started_) return fail("no notification server");
    // A server that reads markup must not read the page's.
    gchar* text = markup_ ? g_markup_escape_text(body.c_str(), -1) : g_strdup(body.c_str());
    Shown*& shown = shown_[key];
    if (shown) {
        notify_notification_update(shown->notification, title.c_str(), text, nullptr);
        notify_notification_clear_actions(shown->notification);
    } else {
        shown = new Shown{this, key, notify_notification_new(title.c_str(), text, nullptr), {}};
        g_signal_connect(shown->notification, "closed", G_CALLBACK(+[](NotifyNotification*, gpointer data) {
                             auto* s = static_cast<Shown*>(data);
                             auto it = s->owner->shown_.find(s->key);
                             if (it == s->owner->shown_.end() || it->second != s) return;
                             s->owner->shown_.erase(it);
                             // Not from inside the object's own signal.
                             g_idle_add(+[](gpointer p) -> gboolean {
                                 auto* gone = static_cast<Shown*>(p);
                                 g_object_unref(gone->notification);
                                 delete gone;
                                 return G_SOURCE_REMOVE;
                             }, s);
                         }),
                         shown);
    }
    g_free(text);
    shown->on_click = std::move(on_click);
    if (actions_)
        notify_notification_add_action(
            shown->notification, "default", "Open",
            +[](NotifyNotification*, char*, gpointer data) {
                auto* s = static_cast<Shown*>(data);
                if (s->on_click) s->on_click();
            },
            shown, nullptr);
    GError* error = nullptr;
    if (!notify_notification_show(shown->notification, &error)) {
        std::string message = error ? error->message : "the server refused it";
        if (error) g_error_free(error);
        return fail(message);
    }
    return {};
}

void NotificationPlugin::withdraw(const std::string& key) {
    auto it = shown_.find(key);
    if (it == shown_.end()) return;
    notify_notification_close(it->second->notification, nullptr);
}

void NotificationPlugin::exiting(App&) {
    if (started_) notify_uninit();
    started_ = false;
}

}  // namespace vyre::shell
