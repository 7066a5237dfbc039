// What an app window's web view tells of its main frame's loads and its
// title, for those who follow a tab from outside the window.
#pragma once

#include <functional>
#include <string>

#include "shell/window.h"

namespace vyre::shell {

enum class LoadStep { Started, Redirected, Committed, Finished, Failed, TitleChanged };

struct LoadNews {
    LoadStep step = LoadStep::Started;
    std::string url;    // the address the step is about
    std::string error;  // Failed: the engine's message
};

// Tells `fn` of each step for as long as the window's web view lives. The
// engine tells of the main frame alone. Main thread.
void watch_loads(Window& window, std::function<void(const LoadNews&)> fn);

// Reloads the window's page, revalidating nothing it has cached.
void reload_bypassing_cache(Window& window);

}  // namespace vyre::shell
