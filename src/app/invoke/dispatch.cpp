/*
 * Holds the commands a page can invoke and runs them. dispatch_command passes the call to one
 * static table, whose body decodes its arguments, acts on the window or the app, and answers
 * through the Reply. Some bodies answer before they return, others hand the reply on to a callback
 * or another module that answers later. The badge commands share one wrapper, which looks up the
 * PageSignals state, runs a transition on its badge and applies the result.
 */
#include "app/invoke/dispatch.h"

#include <cmath>

#include "app/navigation/navigation.h"
#include "app/notification/page_signals.h"
#include "app/window/app_state.h"
#include "app/window/state_files.h"
#include "app/window/title_bar.h"
#include "app/window/window_labels.h"
#include "base/log.h"
#include "shell/files.h"
#include "shell/main_thread.h"
#include "shell/ipc_args.h"
#include "shell/plugins.h"
#include "util/window_downloads.h"

namespace vyre::invoke {

using shell::Invocation;
using shell::Reply;
using shell::Window;

// 150 gives 1.5, 10 is raised to 0.3 and 500 is lowered to 2.0. The lower test is negated because
// a plain "factor < 0.3" is false for NaN, which would then pass both tests.
double zoom_factor(double percent) {
    double factor = percent / 100.0;
    if (!(factor >= 0.3)) factor = 0.3;  // also catches NaN
    if (factor > 2.0) factor = 2.0;
    return factor;
}

// Fullscreen is among the flags only when the first configured window asks for it. With no
// configuration, or one without a window, the result is every flag but fullscreen.
std::uint32_t quit_state_flags(const config::VyreConfig* config) {
    using namespace shell::state_flags;
    const config::WindowConfig* first = config ? config->first_window() : nullptr;
    return first && first->fullscreen ? kAll : kAll & ~kFullscreen;
}

namespace {

// Decodes every argument a command declares before anything runs.
template <typename... Checks>
bool decoded(const Reply& reply, Checks&&... checks) {
    // Keeps the first error, in the order the arguments are passed, so a call with several bad
    // arguments is rejected once. After false the reply has been answered and the body must return
    // without reading its arguments; after true each of them may be dereferenced.
    std::string error;
    auto check = [&](const auto& r) {
        if (error.empty() && !r) error = r.error();
    };
    (check(checks), ...);
    if (error.empty()) return true;
    reply.reject(error);
    return false;
}

void set_zoom(Window& window, const Invocation& call, const Reply& reply) {
    auto percent = shell::number_arg(call, "percent");
    if (!decoded(reply, percent)) return;
    window.set_zoom(zoom_factor(*percent));
    reply.resolve();
}

void webview_navigate(Window& window, const Invocation& call, const Reply& reply) {
    auto action = shell::text_arg(call, "action");
    if (!decoded(reply, action)) return;
    auto done = navigation::webview_navigate(window, *action);
    done ? reply.resolve() : reply.reject(done.error());
}

void set_title_bar_color(Window& window, const Invocation& call, const Reply& reply) {
    // The bounds make the later casts to int lossless.
    auto red = shell::int_arg(call, "red", 0, 255), green = shell::int_arg(call, "green", 0, 255),
         blue = shell::int_arg(call, "blue", 0, 255);
    if (!decoded(reply, red, green, blue)) return;
    shell::Rgb color{static_cast<int>(*red), static_cast<int>(*green), static_cast<int>(*blue)};
    window.set_title_bar_color(color);
    // The main window starts in it next time, before its page has painted.
    if (window.label() == window::kMainWindowLabel) {
        std::filesystem::path dir = window.app().data_dir();
        // The directory must exist before the file is written in it. A failure of either step is
        // only logged: the window already has its color, so the command still resolves.
        auto saved = shell::ensure_private_dir(dir);
        if (saved) saved = shell::write_file_atomic(dir / window::kTitleBarColorFile, window::title_bar_color_text(color));
        if (!saved) log("Could not remember the title bar color: " + saved.error());
    }
    reply.resolve();
}

void titlebar_double_click(Window& window, const Invocation&, const Reply& reply) {
    // After the reply: the page's drag strip is not kept waiting.
    shell::run_after(std::chrono::milliseconds(0), [&app = window.app(), label = window.label()] {
        // Looks the window up again by its label, since it may have closed before this runs.
        // Capturing the window itself could leave a dangling reference.
        if (Window* w = app.window(label)) window::perform_title_bar_double_click(*w);
    });
    reply.resolve();
}

void quit_app(Window& window, const Invocation&, const Reply& reply) {
    shell::App& app = window.app();
    // The state is saved while the app still runs, and the reply is given before the exit is asked
    // for. The result of the save is dropped on purpose, so a failed one does not keep the app
    // from quitting.
    if (auto* saver = app.plugin<shell::WindowStatePlugin>()) (void)saver->save(app, quit_state_flags(app_config(app)));
    reply.resolve();
    app.exit(0);
}

void reveal_download(Window& window, const Invocation&, const Reply& reply) {
    auto last = window.app().state<download::LastDownloadPath>();
    std::optional<std::filesystem::path> path;
    // The path is copied under the lock, which is released before the opener is called. Missing
    // state and a state without a path end in the same answer.
    if (last) {
        std::lock_guard lock(last->mutex);
        path = last->path;
    }
    if (!path) return reply.reject("No finished download to show");
    auto* opener = window.app().plugin<shell::OpenerPlugin>();
    if (!opener) return reply.reject("Showing files is not available");
    // The callback holds its own copy of the reply, as it may run after this function has
    // returned.
    opener->reveal_item(*path, [reply](Result<void> shown) { shown ? reply.resolve() : reply.reject(shown.error()); });
}

void download_file(Window& window, const Invocation& call, const Reply& reply) {
    auto params = shell::record_arg(call, "params", download::parse_download_params);
    if (!decoded(reply, params)) return;
    // No answer is given here: the reply goes along with the parameters, and the download code
    // settles it.
    download::start_download_command(window.app(), window.label(), std::move(*params), reply);
}

void send_notification(Window& window, const Invocation& call, const Reply& reply) {
    auto params = shell::record_arg(call, "params", notify::parse_notification_params);
    if (!decoded(reply, params)) return;
    // Resolves with the JSON the notification code hands back, once it calls; until then the
    // page's call stays open.
    notify::send_notification(window, *params, [reply](Result<nlohmann::json> sent) {
        sent ? reply.resolve(*sent) : reply.reject(sent.error());
    });
}

void close_notification(Window& window, const Invocation& call, const Reply& reply) {
    auto id = shell::text_arg(call, "id");
    if (!decoded(reply, id)) return;
    auto closed = notify::close_notification(window, *id);
    closed ? reply.resolve() : reply.reject(closed.error());
}

void update_theme_mode(Window& window, const Invocation& call, const Reply& reply) {
    auto mode = shell::text_arg(call, "mode");
    if (!decoded(reply, mode)) return;
    notify::update_theme_mode(window.app(), *mode);
    reply.resolve();
}

// A badge command: its transition, then what it asks the badge to show. A
// transition that refused its arguments has answered already, and the
// reply's first answer is the one that counts.
template <typename Transition>
shell::CommandBody badge(Transition transition) {
    // The transition is captured by value because the returned body lives on in the command table
    // after badge() has ended.
    return [transition](Window& window, const Invocation& call, const Reply& reply) {
        auto state = window.app().state<notify::PageSignals>();
        if (!state) return reply.reject("The badge is not available");
        // An empty change leaves the badge as it is: either the transition had nothing new to
        // show, or it refused its arguments and has rejected already. Both go on to the resolve
        // below.
        if (auto change = transition(state->badge, call, reply)) notify::apply_badge(window.app(), *change);
        reply.resolve();
    };
}

}  // namespace

const shell::CommandTable& commands() {
    using namespace shell;
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const CommandTable table{{
        {"download_file", download_file},
        {"send_notification", send_notification},
        {"close_notification", close_notification},
        {"increment_dock_badge", badge([](notify::BadgeState& b, auto&, auto&) { return b.increment(); })},
        {"set_dock_badge", badge([](notify::BadgeState& b, auto& c, auto& r) -> std::optional<notify::BadgeChange> {
             // There are two layers: the outer result says whether the argument decoded, the inner
             // value may be empty. set_count takes an empty one as the end of the page's own
             // badge.
             auto count = optional_int_arg(c, "count");
             if (!decoded(r, count)) return std::nullopt;
             return b.set_count(*count);
         })},
        {"set_dock_badge_label",
         badge([](notify::BadgeState& b, auto& c, auto& r) -> std::optional<notify::BadgeChange> {
             auto label = optional_text_arg(c, "label");
             if (!decoded(r, label)) return std::nullopt;
             auto change = b.set_label(*label);
             // Unlike the count, a label can decode well and still be refused by the badge state,
             // for its length. The rejection has to be made here, before the wrapper resolves.
             if (!change) {
                 r.reject(change.error());
                 return std::nullopt;
             }
             return *change;
         })},
        {"clear_dock_badge", badge([](notify::BadgeState& b, auto&, auto&) { return std::optional(b.clear()); })},
        {"update_theme_mode", update_theme_mode},
        {"set_zoom", set_zoom},
        {"webview_navigate", webview_navigate},
        {"set_title_bar_color", set_title_bar_color},
        {"titlebar_double_click", titlebar_double_click},
        {"quit_app", quit_app},
        {"reveal_download", reveal_download},
    }};
    return table;
}

bool dispatch_command(Window& window, const Invocation& call, const Reply& reply) {
    return commands().run(window, call, reply);
}

}  // namespace vyre::invoke
