#include "app/window/page_address.h"

#include "app/window/state_files.h"
#include "lib/app_state.h"
#include "shell/files.h"
#include "shell/log.h"

namespace vyre::window {

std::optional<Url> page_url(shell::Window& window) {
    auto text = window.url();
    if (!text) return std::nullopt;
    return Url::parse(*text);
}

void save_last_url(shell::App& app) {
    shell::Window* main = app.window(kMainWindowLabel);
    if (!main) return;
    auto url = page_url(*main);
    if (!url || !url->is_http()) return;
    auto dir = app.data_dir();
    Result<void> saved = shell::ensure_dir(dir);
    if (saved) saved = shell::write_file_atomic(dir / kLastUrlFile, url->text());
    if (!saved) log("Could not save the last URL: " + saved.error());
}

}  // namespace vyre::window
