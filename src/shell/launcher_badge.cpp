/*
 * Broadcasts one session-bus signal per call, with the count, its visibility and the urgent flag
 * all derived from the label, and keeps no state between calls.
 */
#include "shell/launcher_badge.h"

#include <gio/gio.h>

#include <algorithm>

#include "base/log.h"

namespace vyre::shell {

void publish_launcher_badge(const std::string& desktop_id, const std::optional<std::string>& label) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return;
    // Eighteen digits stay below the int64 maximum, which has nineteen, so the conversion cannot
    // overflow; "007" counts as 7, while "-1" and the empty string are no number and set urgent.
    bool number = label && !label->empty() && label->size() <= 18 &&
                  std::all_of(label->begin(), label->end(), [](char c) { return c >= '0' && c <= '9'; });
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&props, "{sv}", "count",
                          g_variant_new_int64(number ? g_ascii_strtoll(label->c_str(), nullptr, 10) : 0));
    g_variant_builder_add(&props, "{sv}", "count-visible", g_variant_new_boolean(number));
    g_variant_builder_add(&props, "{sv}", "urgent", g_variant_new_boolean(label && !number));
    std::string uri = "application://" + desktop_id + ".desktop";
    GError* error = nullptr;
    // Building the tuple consumes `props`, and the emit takes the floating tuple, so neither is
    // freed here.
    if (!g_dbus_connection_emit_signal(bus, nullptr, "/com/vyre/LauncherEntry", "com.canonical.Unity.LauncherEntry",
                                       "Update", g_variant_new("(sa{sv})", uri.c_str(), &props), &error)) {
        log(std::string("Failed to update the launcher badge: ") + error->message);
        g_error_free(error);
    }
    g_object_unref(bus);
}

}  // namespace vyre::shell
