/*
 * Sets GTK's application-wide dark preference, from the caller's choice or, without one, from the
 * desktop's setting read at that moment. Later changes on the desktop are not followed until the
 * next call.
 */
#include "shell/theme.h"

#include <gtk/gtk.h>

#include <cstring>

namespace vyre::shell {
namespace {

// The desktop's "prefer dark" setting, where the desktop has one.
bool desktop_prefers_dark() {
    // Schema and key are looked up before use because GSettings aborts the program on a missing
    // one.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (!schema) return false;
    bool dark = false;
    if (g_settings_schema_has_key(schema, "color-scheme")) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        gchar* scheme = g_settings_get_string(settings, "color-scheme");
        dark = scheme && std::strcmp(scheme, "prefer-dark") == 0;
        g_free(scheme);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return dark;
}

}  // namespace

void set_color_scheme(std::optional<bool> dark) {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark.value_or(desktop_prefers_dark()) ? TRUE : FALSE,
                 nullptr);
}

}  // namespace vyre::shell
