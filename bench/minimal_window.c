// The reference for the startup benchmark: the least a WebKitGTK window
// needs to show a page, so anything the program adds shows up as a ratio.
// Given a handler name, it is also the page-command benchmark's reference:
// the engine's own script-message route, answered at once.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

static gboolean answer_at_once(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer data) {
    (void)manager;
    (void)data;
    JSCValue* answer = jsc_value_new_boolean(jsc_value_get_context(value), FALSE);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

static gboolean quit_on_signal(gpointer data) {
    (void)data;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 2) {
        fprintf(stderr, "usage: %s URL [HANDLER]\n", argv[0]);
        return 2;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 900, 600);
    GtkWidget* view = webkit_web_view_new();
    if (argc > 2) {
        WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view));
        char* detailed = g_strconcat("script-message-with-reply-received::", argv[2], NULL);
        g_signal_connect(manager, detailed, G_CALLBACK(answer_at_once), NULL);
        g_free(detailed);
        webkit_user_content_manager_register_script_message_handler_with_reply(manager, argv[2], NULL);
    }
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    // The runner stops each side with SIGTERM and expects a clean exit.
    g_unix_signal_add(SIGTERM, quit_on_signal, NULL);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
