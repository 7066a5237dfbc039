#include "shell/global_keys.h"

#include <gdk/gdk.h>
#include <keybinder.h>

#include <memory>
#include <string>
#include <vector>

namespace vyre::shell {
namespace {

// Keybinder reads the older GTK names: "<Control>", not "<Primary>".
std::string keybinder_text(const Accelerator& keys) {
    std::string out;
    if (keys.control) out += "<Control>";
    if (keys.shift) out += "<Shift>";
    if (keys.alt) out += "<Alt>";
    if (keys.super) out += "<Super>";
    return out + keys.key;
}

void on_keys(const char*, void* data) { (*static_cast<std::function<void()>*>(data))(); }

// Bound for the life of the program, so never freed.
std::vector<std::unique_ptr<std::function<void()>>>& handlers() {
    static std::vector<std::unique_ptr<std::function<void()>>> all;
    return all;
}

}  // namespace

Result<void> bind_global_keys(const Accelerator& keys, std::function<void()> pressed) {
    if (!keybinder_supported()) {
        GdkDisplay* display = gdk_display_get_default();
        std::string name = display ? G_OBJECT_TYPE_NAME(display) : "no display";
        if (name.find("Wayland") != std::string::npos)
            return fail("Wayland gives no program keys for the whole desktop");
        return fail("keys for the whole desktop need an X11 display");
    }
    static bool initialised = false;
    if (!initialised) {
        keybinder_init();
        // Cooked, a combination with Shift never fires: the key arrives as
        // its shifted symbol with Shift used up, so "<Shift>k" never matches.
        keybinder_set_use_cooked_accelerators(FALSE);
        initialised = true;
    }
    std::string text = keybinder_text(keys);
    auto handler = std::make_unique<std::function<void()>>(std::move(pressed));
    if (!keybinder_bind(text.c_str(), on_keys, handler.get()))
        return fail("the X server refused the keys " + text + " (another program may hold them)");
    handlers().push_back(std::move(handler));
    return {};
}

}  // namespace vyre::shell
