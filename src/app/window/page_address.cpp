#include "app/window/page_address.h"

#include "app/window/app_state.h"
#include "app/window/internal_address.h"
#include "app/window/state_files.h"
#include "app/window/window_labels.h"
#include "base/log.h"
#include "shell/files.h"
#include "shell/main_thread.h"

namespace vyre::window {

std::optional<Url> page_url(shell::Window& window) {
    auto text = window.url();
    if (!text) return std::nullopt;
    return Url::parse(*text);
}

std::optional<Url> page_url(shell::App& app, const std::string& label) {
    using namespace std::chrono_literals;
    auto answer = shell::ask_main<std::optional<Url>>(
        [&app, label]() -> std::optional<Url> {
            shell::Window* window = app.window(label);
            return window ? page_url(*window) : std::nullopt;
        },
        500ms);
    return answer.value_or(std::nullopt);
}

void save_last_url(shell::App& app) {
    shell::Window* main = app.window(kMainWindowLabel);
    if (!main) return;
    auto url = page_url(*main);
    if (!url || !url->is_http()) return;
    // The window may show pages of other sites (sign-in pages, an address
    // the user opened); only the site's own, on its own scheme and port,
    // are worth coming back to at the next start.
    const config::WindowConfig* first = first_window_config(app);
    if (!first || !is_own_site_address(*url, first->url, first->internal_url_regex)) return;
    auto dir = app.data_dir();
    Result<void> saved = shell::ensure_private_dir(dir);
    if (saved) saved = shell::write_file_atomic(dir / kLastUrlFile, url->text());
    if (!saved) log("Could not save the last URL: " + saved.error());
}

}  // namespace vyre::window
