// Turns WindowSettings into a GTK window with its web view.
#include <glib/gstdio.h>

#include "base/log.h"
#include "shell/app.h"
#include "shell/engine_folders.h"
#include "shell/files.h"
#include "shell/frame_downloads.h"
#include "shell/ipc_bridge.h"
#include "shell/native.h"
#include "shell/outside_navigations.h"
#include "shell/theme.h"
#include "shell/title_bar.h"
#include "shell/view_documents.h"

namespace vyre::shell {
namespace {

// Builds the context that windows without an opener share. The caller receives the only reference
// made here.
WebKitWebContext* make_web_context(const std::filesystem::path& data_dir, const std::string& product) {
    // The folders used below are the ones the claim returns, which need not be the two paths
    // passed in.
    EngineFolders folders = claim_engine_folders(data_dir, std::filesystem::path(g_get_user_cache_dir()) / product);
    std::string data = folders.data.string(), cache = folders.cache.string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager, nullptr));
    // The context holds its own reference to the manager.
    g_object_unref(manager);
    // The engine keeps cookies in memory unless told where to save them: a
    // sign-in would not outlive the run.
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
                                                 (folders.data / "cookies.sqlite").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    return context;
}

// The engine's switches for what the extra browser arguments ask for.
void apply_browser_args(WebKitSettings* settings, const std::vector<std::string>& args) {
    // Looks a feature up by its identifier among those the engine offers. An engine without that
    // feature leaves the settings as they were.
    auto enable = [&](std::string_view wanted) {
        WebKitFeatureList* features = webkit_settings_get_all_features();
        for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
            WebKitFeature* f = webkit_feature_list_get(features, i);
            if (wanted == webkit_feature_get_identifier(f)) webkit_settings_set_feature_enabled(settings, f, TRUE);
        }
        webkit_feature_list_unref(features);
    };
    // Arguments are compared as whole texts, and those matching neither line have no effect here.
    for (const auto& arg : args) {
        if (arg == "--enable-features=SharedArrayBuffer") enable("SharedArrayBufferEnabled");
        if (arg == "--enable-unsafe-webgpu") enable("WebGPUEnabled");
    }
}

// The proxy is a setting of the data manager, not of the view: views that share the manager share
// the proxy too. The null argument means that no hosts bypass it.
void apply_proxy(WebKitWebView* view, const std::string& proxy) {
    WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(proxy.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(webkit_web_view_get_website_data_manager(view),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
    webkit_network_proxy_settings_free(settings);
}

// The window features a page asked for, as the engine holds them.
PopupFeatures features_of(WebKitWebView* view) {
    PopupFeatures features;
    GdkRectangle geometry = {};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
    // An unrequested part is zero here.
    if (geometry.width > 0) features.width = geometry.width;
    if (geometry.height > 0) features.height = geometry.height;
    // The position is taken as a pair: x 0 with y 40 sets both, while 0 and 0 reads as no position
    // requested.
    if (geometry.x != 0 || geometry.y != 0) {
        features.x = geometry.x;
        features.y = geometry.y;
    }
    return features;
}

// Names the popup by label, not by pointer, because the window may be gone by the time the idle
// callback runs; the lookup then finds nothing.
struct PopupRef {
    App* app;
    std::string label;
};

}  // namespace

void App::read_requested_features(Window& popup) {
    // The engine sets the requested parts as soon as 'create' has returned,
    // and the whole new window's size only later, once its page asks for it:
    // read them in between.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        +[](gpointer data) -> gboolean {
            auto* ref = static_cast<PopupRef*>(data);
            // Leaves features alone that accept_popup has already read, so the callback's answer
            // and the stored values agree.
            if (Window* w = ref->app->window(ref->label); w && !w->requested_features_)
                w->requested_features_ = features_of(native_view(*w));
            // Runs once; removing the source also calls the destroy function that deletes the
            // PopupRef.
            return G_SOURCE_REMOVE;
        },
        new PopupRef{this, popup.label()}, +[](gpointer data) { delete static_cast<PopupRef*>(data); });
}

// Asks the window's on_ready_to_show_ callback whether the popup may go on, and remembers the
// answer. Both "decide-policy" and "ready-to-show" come here, in either order, so the callback
// runs once and later calls get the stored answer. A window without the callback is accepted.
bool App::accept_popup(Window& popup) {
    if (!popup.on_ready_to_show_) return true;
    if (popup.popup_accepted_) return *popup.popup_accepted_;
    // When a policy decision arrives before the idle callback has run, the features are read here
    // instead.
    if (!popup.requested_features_) popup.requested_features_ = features_of(native_view(popup));
    // Stands in as the answer while the callback runs: should the callback cause another call for
    // this popup, that call gets false and does not ask a second time.
    popup.popup_accepted_ = false;
    popup.popup_accepted_ = popup.on_ready_to_show_(popup, *popup.requested_features_);
    return *popup.popup_accepted_;
}

// Makes the shared context on first use and returns the same one from then on. The setup below
// happens once, before the first view is built on the context.
WebKitWebContext* AppEngine::shared_context(App& app) {
    // A reference to the engine's field, so the assignment below stores the new context there.
    WebKitWebContext*& context = app.engine_->web_context;
    if (context) return context;
    context = make_web_context(app.data_dir(), app.context_.config.product_name);
    webkit_web_context_set_web_extensions_directory(context, app.page_extension_.c_str());
    serve_app_pages(app, context);
    // Every new web process (a crash, a process swap) learns every page.
    g_signal_connect(context, "initialize-web-extensions", G_CALLBACK(+[](WebKitWebContext* c, gpointer self) {
                         // The signal comes before a web process loads its extensions, which read
                         // this data as they start. It is built anew each time, so a process
                         // started later gets the pages as they are then, not as they were when
                         // the context was made.
                         auto* app = static_cast<App*>(self);
                         webkit_web_context_set_web_extensions_initialization_user_data(
                             c, app->engine_->pages.startup(app->popup_page_config_, app->frame_rules_));
                     }),
                     &app);
    register_extension_scheme(context, app.extension_folders_);
    g_signal_connect(context, "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* d, gpointer self) {
                         download_started(*static_cast<App*>(self), d);
                     }),
                     &app);
    return context;
}

// Builds the window in a fixed order: checks, web view, page name, GTK window and layout,
// callbacks, signals, plugins, and last the first load. Handlers are thus in place before the page
// can cause an event. A failure returns before the Window exists, so nothing has to be taken out
// of the app's list.
Result<Window*> App::create_window(WindowSettings s) {
    if (s.label.empty()) return fail("a window needs a label");
    // Labels are the key by which windows are looked up, for an opener or a pending popup, so they
    // must be unique. Both checks come before any object is made that would need releasing.
    if (window(s.label)) return fail("a window labelled \"" + s.label + "\" already exists");
    WebKitUserContentManager* scripts = webkit_user_content_manager_new();
    add_user_content(scripts, s.scripts, s.styles);

    WebKitSettings* settings = webkit_settings_new();
    if (s.user_agent) webkit_settings_set_user_agent(settings, s.user_agent->c_str());
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    apply_browser_args(settings, s.browser_args);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, s.back_forward_gestures);

    // The opener is given by label and may have closed since the request.
    Window* opener = s.related_to ? window(*s.related_to) : nullptr;
    if (s.related_to && !opener) {
        // No view has taken these two yet, so this path must release them itself.
        g_object_unref(scripts);
        g_object_unref(settings);
        return fail("the window that opens it is gone");
    }
    // A related view shares its opener's web process and takes the context and data store from it,
    // which is why neither the context nor the ephemeral flag is passed in that case. A popup of
    // an incognito window so stays in that window's store. The scripts and settings are the new
    // window's own in both cases.
    auto* view = opener ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", native_view(*opener),
                                                       "user-content-manager", scripts, "settings", settings,
                                                       nullptr))
                        : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                                       AppEngine::shared_context(*this), "user-content-manager",
                                                       scripts, "settings", settings,
                                                       "is-ephemeral", s.incognito ? TRUE : FALSE, nullptr));
    hear_extension_worlds(*this, scripts, view, extension_worlds_);
    watch_extension_documents(*this, view);
    // The view holds its own references from here on.
    g_object_unref(scripts);
    g_object_unref(settings);
    // Named before its web process can run anything of the page; a popup's
    // process is its opener's, which runs already and is told now.
    guint64 page = webkit_web_view_get_page_id(view);
    engine_->pages.name(page, s.label, std::move(s.page_config));
    if (opener) {
        engine_->pages.tell(native_view(*opener), page);
        engine_->pages.tell(view, page);
    }
    if (s.proxy_url) apply_proxy(view, *s.proxy_url);

    auto* gwin = GTK_WINDOW(gtk_application_window_new(engine_->gtk));
    give_own_window_group(gwin);
    gtk_window_set_title(gwin, s.title.c_str());
    gtk_window_set_resizable(gwin, s.resizable);
    // The minimum is put on the view, not on the window, so it is the page that keeps this size
    // and any bars come on top.
    if (s.min_inner_size)
        gtk_widget_set_size_request(GTK_WIDGET(view), static_cast<int>(s.min_inner_size->width),
                                    static_cast<int>(s.min_inner_size->height));
    gtk_window_set_skip_taskbar_hint(gwin, accessory_);
    gtk_window_set_skip_pager_hint(gwin, accessory_);
    // A window that is created hidden and not focused does not ask for the focus when it is mapped
    // later.
    gtk_window_set_focus_on_map(gwin, s.focused || s.visible);
    if (s.dark_theme) set_color_scheme(true);
    // The Window is made before the layout because the menu and title bar builders take it as an
    // argument.
    auto owned = std::make_unique<Window>(*this, s.label, std::make_unique<WindowEngine>(gwin, view));
    // This pointer remains valid after `owned` is moved into the list: the move hands over
    // ownership and leaves the Window where it is. The signal handlers below rely on that.
    Window* w = owned.get();
    w->follows_desktop_ = s.follows_desktop;
    GtkWidget* menu = nullptr;
    if (menu_) {
        // A window narrower than its menu bar cuts the bar off rather than
        // growing past the width its page asked for.
        menu = gtk_scrolled_window_new(nullptr, nullptr);
        // The horizontal policy lets the bar be narrower than its items without showing a
        // scrollbar. The vertical one, with the natural height passed on, keeps the bar as tall as
        // its items.
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(menu), GTK_POLICY_EXTERNAL, GTK_POLICY_NEVER);
        gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(menu), TRUE);
        gtk_widget_set_can_focus(menu, FALSE);  // the keys are the page's
        GtkWidget* viewport = gtk_viewport_new(nullptr, nullptr);
        gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
        gtk_container_add(GTK_CONTAINER(viewport), AppEngine::build_menu_bar(*this, *w));
        gtk_container_add(GTK_CONTAINER(menu), viewport);
    }
    if (title_bar_over_page(s)) {
        // The page runs under the bar and its menu, so they take none of
        // its size.
        gtk_container_add(GTK_CONTAINER(gwin), build_title_bar_over_page(*w, gwin, view, s, GTK_WIDGET(view), menu));
    } else {
        if (s.client_title_bar) build_title_bar(*w, gwin, view, s);
        if (menu) {
            GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            // The menu keeps its own height, and the view, packed to expand and fill, gets the
            // rest.
            gtk_box_pack_start(GTK_BOX(column), menu, FALSE, FALSE, 0);
            gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view), TRUE, TRUE, 0);
            gtk_container_add(GTK_CONTAINER(gwin), column);
            // Shows the column and its children only; the window itself stays hidden until it is
            // shown further down or later.
            gtk_widget_show_all(column);
            engine_of(*w).bars = menu;
        } else {
            gtk_container_add(GTK_CONTAINER(gwin), GTK_WIDGET(view));
        }
    }
    if (menu) {
        // A page's element full screen (a video) is the page alone.
        g_signal_connect_object(view, "enter-fullscreen", G_CALLBACK(+[](WebKitWebView*, gpointer bar) -> gboolean {
                                    gtk_widget_hide(GTK_WIDGET(bar));
                                    return FALSE;
                                }),
                                menu, GConnectFlags(0));
        g_signal_connect_object(view, "leave-fullscreen", G_CALLBACK(+[](WebKitWebView*, gpointer bar) -> gboolean {
                                    gtk_widget_show(GTK_WIDGET(bar));
                                    return FALSE;
                                }),
                                menu, GConnectFlags(0));
    }
    if (s.background_color) tint_window(gwin, view, *s.background_color);
    w->set_always_on_top(s.always_on_top);
    // Not every layout above shows the view, so it is shown here; it still appears only with its
    // window.
    gtk_widget_show(GTK_WIDGET(view));
    // The configured size is the page's; the window adds its bars.
    gtk_window_set_default_size(gwin, static_cast<int>(s.inner_size.width),
                                static_cast<int>(s.inner_size.height) + w->bars_height());
    // Read back from GTK with the bars included: an inner height of 600 and bars of 30 give 630
    // here, unless the widgets' minimum sizes need more.
    gtk_window_get_size(gwin, &w->normal_.width, &w->normal_.height);
    // The callbacks are moved out of the settings, so from here on they must be used through the
    // window, not through `s`.
    w->on_title_changed_ = std::move(s.on_title_changed);
    w->on_new_window_ = std::move(s.on_new_window);
    w->may_open_window_ = std::move(s.may_open_window);
    w->on_ready_to_show_ = std::move(s.on_ready_to_show);
    w->on_page_close_ = std::move(s.on_page_close);
    // The app owns the window from here on, and `owned` is empty. The label now resolves through
    // window(), as the steps and handlers that follow may need.
    windows_.push_back(std::move(owned));
    install_ipc_bridge(*w);
    extend_context_menu(*w, view);
    refuse_unasked_frame_downloads(view);
    keep_committed_document(view);
    // Installed only when there is both a test for outside addresses and a way to open them.
    if (s.opens_outside && s.open_outside)
        keep_main_frame_off_outside(*w, view, std::move(s.opens_outside), std::move(s.open_outside));

    g_signal_connect(gwin, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         auto* win = static_cast<Window*>(data);
                         // The event is passed by reference so that listeners can set
                         // prevent_close. Returning that as TRUE stops GTK from destroying the
                         // window; FALSE lets the close go on to "destroy".
                         WindowEvent event{WindowEvent::Kind::CloseRequested};
                         win->app().window_event(*win, event);
                         return event.prevent_close;
                     }),
                     w);
    // One handler serves both focus signals and tells them apart by the event's `in` field. FALSE
    // lets GTK do its own focus handling afterwards.
    auto on_focus = +[](GtkWidget*, GdkEventFocus* f, gpointer data) -> gboolean {
        auto* win = static_cast<Window*>(data);
        WindowEvent event{f->in ? WindowEvent::Kind::Focused : WindowEvent::Kind::Unfocused};
        win->app().window_event(*win, event);
        return FALSE;
    };
    g_signal_connect(gwin, "focus-in-event", G_CALLBACK(on_focus), w);
    g_signal_connect(gwin, "focus-out-event", G_CALLBACK(on_focus), w);
    g_signal_connect(gwin, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         // Listeners hear of the end while the window is still in the app's list.
                         // The forget call comes last, and `win` must not be used after it.
                         WindowEvent event{WindowEvent::Kind::Destroyed};
                         win->app().window_event(*win, event);
                         win->app().forget(*win);
                     }),
                     w);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         // Only the start and the finish are passed on; the redirect and commit
                         // stages in between are ignored.
                         if (e == WEBKIT_LOAD_STARTED) win->app().page_load(*win, PageLoad::Started);
                         if (e == WEBKIT_LOAD_FINISHED) win->app().page_load(*win, PageLoad::Finished);
                     }),
                     w);
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         win->app().web_process_terminated(*win);
                     }),
                     w);
    g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         const char* title = webkit_web_view_get_title(v);
                         // A page may have no title yet, which is reported as an empty text.
                         if (win->on_title_changed_) win->on_title_changed_(*win, title ? title : "");
                     }),
                     w);

    g_signal_connect(view, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer data) -> GtkWidget* {
                         auto* win = static_cast<Window*>(data);
                         // Returning null refuses the new window, so a window without this
                         // callback opens no popups.
                         if (!win->on_new_window_) return nullptr;
                         WebKitURIRequest* request = webkit_navigation_action_get_request(action);
                         const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
                         Window* created = win->on_new_window_(*win, uri ? uri : "");
                         if (!created) return nullptr;
                         // Only queues the reading: the idle callback cannot run until this
                         // handler has returned and the engine has had its turn to set the
                         // features.
                         win->app().read_requested_features(*created);
                         // The engine requires the returned view to be related to the one that
                         // asked, so the callback has to create its window with this one as the
                         // opener.
                         return GTK_WIDGET(native_view(*created));
                     }),
                     w);
    // A link's or a form's new window is asked for before it exists; a
    // popup's features are known once 'create' has returned, so the popup is
    // decided on before its page may load, whichever comes first.
    g_signal_connect(view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer data) -> gboolean {
                         auto* win = static_cast<Window*>(data);
                         bool allowed = true;
                         // This question is about a window that does not exist yet and is put to
                         // the window holding the link. All other decisions, such as a navigation
                         // or a response, concern this window's own page and wait on its
                         // acceptance as a popup.
                         if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && win->may_open_window_) {
                             WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
                                 WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                             WebKitURIRequest* request = webkit_navigation_action_get_request(action);
                             const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
                             allowed = win->may_open_window_(*win, uri ? uri : "");
                         } else {
                             allowed = win->app().accept_popup(*win);
                         }
                         // FALSE leaves the decision to other handlers and the engine's default. A
                         // refusal must be both ignored and answered with TRUE, which tells the
                         // engine that the decision has been made.
                         if (allowed) return FALSE;
                         webkit_policy_decision_ignore(decision);
                         return TRUE;
                     }),
                     w);
    g_signal_connect(view, "ready-to-show", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         // Without the callback the window is shown at once. With it, showing is
                         // up to the callback, and the answer is not needed here because it is
                         // kept for the policy decisions.
                         if (!win->on_ready_to_show_) return win->show();
                         win->app().accept_popup(*win);
                     }),
                     w);
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         // The page's request to close only reaches the callback; nothing here
                         // destroys the window.
                         if (win->on_page_close_) win->on_page_close_(*win);
                     }),
                     w);

    // Plugins meet the window before this function starts a load, so what they attach is there for
    // the first page.
    for (auto& p : builder_.plugins_) p->window_created(*w);
    if (s.maximized) gtk_window_maximize(gwin);
    // A popup gets no load here: the engine itself takes it to the address the opener asked for,
    // and start_url is not used.
    if (!opener) webkit_web_view_load_uri(view, s.start_url.c_str());
    if (s.visible) w->show();
    return w;
}

}  // namespace vyre::shell
