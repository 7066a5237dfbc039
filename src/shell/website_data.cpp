#include <set>

#include "shell/app.h"
#include "shell/native.h"

namespace vyre::shell {
namespace {

// Where the clearing of every web view stands.
struct Clearing {
    std::function<void(bool)> done;
    int pending = 0;
    bool any_cleared = false;
};

void cleared(GObject* source, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<Clearing*>(data);
    GError* error = nullptr;
    if (webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error))
        state->any_cleared = true;
    else
        g_error_free(error);
    if (--state->pending > 0) return;
    if (state->done) state->done(state->any_cleared);
    delete state;
}

}  // namespace

void App::clear_website_data(std::function<void(bool any_cleared)> done) {
    // Web views share a data manager unless they are incognito: each one once.
    std::set<WebKitWebsiteDataManager*> managers;
    for (Window* w : windows()) managers.insert(webkit_web_view_get_website_data_manager(native_view(*w)));
    if (managers.empty()) return;
    auto* state = new Clearing{std::move(done), static_cast<int>(managers.size())};
    for (WebKitWebsiteDataManager* m : managers)
        webkit_website_data_manager_clear(m, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, cleared, state);
}

}  // namespace vyre::shell
