#include "shell/app.h"

#include <glib-unix.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/log.h"
#include "shell/builtin_commands.h"
#include "shell/files.h"
#include "shell/native.h"
#include "shell/plugins.h"

namespace vyre::shell {
namespace fs = std::filesystem;

namespace {

constexpr const char* kRestartAfter = "VYRE_RESTART_AFTER";

// Gone, or a zombie its parent has not reaped yet.
bool process_ended(pid_t pid) {
    if (kill(pid, 0) != 0) return errno == ESRCH;
    gchar* stat = nullptr;
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    if (!g_file_get_contents(path.c_str(), &stat, nullptr, nullptr)) return true;
    const char* close = strrchr(stat, ')');
    bool zombie = close && close[1] == ' ' && close[2] == 'Z';
    g_free(stat);
    return zombie;
}

// A restarted program waits until the one before it has gone, so that it
// becomes the single instance instead of handing itself to its predecessor.
void wait_for_predecessor() {
    const char* text = g_getenv(kRestartAfter);
    if (!text) return;
    pid_t pid = static_cast<pid_t>(g_ascii_strtoll(text, nullptr, 10));
    g_unsetenv(kRestartAfter);
    if (pid <= 1) return;
    for (int i = 0; i < 200 && !process_ended(pid); ++i) g_usleep(50 * 1000);
}

}  // namespace

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}
AppBuilder& AppBuilder::on_web_process_terminated(WebProcessFn fn) {
    web_process_ = std::move(fn);
    return *this;
}
AppBuilder& AppBuilder::on_page_load(PageLoadFn fn) {
    page_load_ = std::move(fn);
    return *this;
}
AppBuilder& AppBuilder::on_window_event(WindowEventFn fn) {
    window_event_ = std::move(fn);
    return *this;
}
AppBuilder& AppBuilder::invoke_handler(InvokeHandler fn) {
    invoke_ = std::move(fn);
    return *this;
}
AppBuilder& AppBuilder::setup(SetupFn fn) {
    setup_ = std::move(fn);
    return *this;
}

Result<std::unique_ptr<App>> AppBuilder::build(Context context) {
    if (!g_application_id_is_valid(context.config.identifier.c_str()))
        return fail("\"" + context.config.identifier + "\" is no valid application identifier");
    // The windows' class is the identifier, as the launcher's entry says
    // (StartupWMClass), however the program was started.
    g_set_prgname(context.config.identifier.c_str());
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
    gdk_set_program_class(context.config.identifier.c_str());
    // The installed icon, named as the launcher's entry names it, is every
    // window's and the tray's when nothing else is given.
    if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), context.config.identifier.c_str()))
        gtk_window_set_default_icon_name(context.config.identifier.c_str());
    auto extension = find_page_extension();
    if (!extension) return fail(extension.error());
    wait_for_predecessor();
    std::unique_ptr<App> app(new App(std::move(*this), std::move(context)));
    app->page_extension_ = std::move(*extension);
    for (const Capability& c : app->context_.capabilities)
        if (auto added = app->add_capability(c); !added) return fail("capability " + c.identifier + ": " + added.error());
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(app->engine_->gtk), nullptr, &error)) {
        std::string message = error->message;
        g_error_free(error);
        return fail(message);
    }
    return app;
}

App::App(AppBuilder builder, Context context)
    : builder_(std::move(builder)), context_(std::move(context)), engine_(std::make_unique<AppEngine>()) {
    if (!context_.config.product_name.empty()) g_set_application_name(context_.config.product_name.c_str());
    // Without the single-instance plug-in every launch is an application of its own.
    auto flags = plugin<SingleInstancePlugin>() ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
    engine_->gtk = gtk_application_new(context_.config.identifier.c_str(), flags);
    g_signal_connect(engine_->gtk, "activate",
                     G_CALLBACK(+[](GtkApplication*, gpointer self) { static_cast<App*>(self)->activate(); }), this);
}

App::~App() {
    windows_.clear();
    if (engine_->web_context) g_object_unref(engine_->web_context);
    g_object_unref(engine_->gtk);
}

fs::path App::data_dir() const {
    const std::string& name = context_.config.product_name;
    return user_data_dir() / (name.empty() ? std::string("vyre") : name);
}

int App::run(RunEventFn on_run_event) {
    run_event_ = std::move(on_run_event);
    if (g_application_get_is_remote(G_APPLICATION(engine_->gtk))) {
        // The primary instance takes this launch; its callback decides. Run,
        // rather than a bare activation, also lets go of the bus name.
        return g_application_run(G_APPLICATION(engine_->gtk), 0, nullptr);
    }
    auto on_signal = +[](gpointer self) -> gboolean {
        static_cast<App*>(self)->exit(0);
        return G_SOURCE_CONTINUE;
    };
    guint term = g_unix_signal_add(SIGTERM, on_signal, this);
    guint intr = g_unix_signal_add(SIGINT, on_signal, this);
    int status = g_application_run(G_APPLICATION(engine_->gtk), 0, nullptr);
    g_source_remove(term);
    g_source_remove(intr);
    if (restart_) start_successor();
    return exiting_ ? exit_status_ : status;
}

void App::restart() {
    restart_ = true;
    exit(0);
}

void App::start_successor() {
    gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
    if (!exe) return log("Failed to restart: the program's own path is unknown");
    gchar** env = g_environ_setenv(g_get_environ(), kRestartAfter, std::to_string(getpid()).c_str(), TRUE);
    gchar* argv[] = {exe, nullptr};
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv, env, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
        log(std::string("Failed to restart: ") + error->message);
        g_error_free(error);
    }
    g_strfreev(env);
    g_free(exe);
}

void App::activate() {
    if (activated_) {
        if (auto* single = plugin<SingleInstancePlugin>()) single->second_instance(*this);
        return;
    }
    activated_ = true;
    // Hold the application through setup: no window exists yet.
    g_application_hold(G_APPLICATION(engine_->gtk));
    Result<void> result = builder_.setup_ ? builder_.setup_(*this) : Result<void>{};
    g_application_release(G_APPLICATION(engine_->gtk));
    if (!result) {
        log("Failed to set up the application: " + result.error());
        exit(101);
    }
}

void App::exit(int status) {
    if (exiting_) return;
    exiting_ = true;
    exit_status_ = status;
    // Never inside a signal of a window or web view that the exit destroys:
    // the caller may be one of their handlers.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer self) -> gboolean {
            auto* app = static_cast<App*>(self);
            // First, so that the engine clears up while the handlers run.
            app->stop_downloads();
            if (app->run_event_) app->run_event_(*app, RunEvent::Exit);
            for (auto& p : app->builder_.plugins_) p->exiting(*app);
            app->when_downloads_stopped([app] { app->finish_exit(); });
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void App::finish_exit() {
    // Destroying a window calls forget(), which no longer finds it here.
    std::vector<std::unique_ptr<Window>> closing = std::move(windows_);
    windows_.clear();
    for (auto& w : closing) w->destroy_now();
    g_application_quit(G_APPLICATION(engine_->gtk));
}

Window* App::window(std::string_view label) const {
    for (auto& w : windows_)
        if (w->label() == label) return w.get();
    return nullptr;
}

std::vector<Window*> App::windows() const {
    std::vector<Window*> list;
    for (auto& w : windows_) list.push_back(w.get());
    return list;
}

void App::window_event(Window& window, WindowEvent& event) {
    if (builder_.window_event_) builder_.window_event_(window, event);
    for (auto& p : builder_.plugins_) p->window_event(window, event);
}

void App::page_load(Window& window, PageLoad kind) {
    if (builder_.page_load_) builder_.page_load_(window, kind, window.url().value_or(""));
}

void App::invoke(Window& window, const Invocation& invocation, const Reply& reply) {
    if (invocation.command.starts_with("plugin:")) {
        if (builtin_commands().run(window, invocation, reply)) return;
    } else if (builder_.invoke_ && builder_.invoke_(window, invocation, reply)) {
        return;
    }
    reply.reject("Unknown command " + invocation.command);
}

void App::web_process_terminated(Window& window) {
    if (builder_.web_process_) builder_.web_process_(window);
}

void App::forget(Window& window) {
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](auto& w) { return w.get() == &window; });
    if (it == windows_.end()) return;
    std::unique_ptr<Window> gone = std::move(*it);
    windows_.erase(it);
    engine_->pages.forget(gone->label());
    // The last window closed: the application ends, as the user asked.
    if (windows_.empty() && !exiting_) exit(0);
}

}  // namespace vyre::shell
