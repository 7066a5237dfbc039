/*
 * Binds a configured key text to a handler that toggles the windows. The handler owns the gate and
 * its lock, so they live as long as the binding does.
 */
#include "lib/activation_shortcut.h"

#include <mutex>

#include "base/log.h"
#include "lib/window_toggle.h"
#include "shell/global_keys.h"

namespace vyre {

// A refused event leaves last_ alone: after one acts at 0 ms, one at 200 ms is dropped and one at
// 310 ms acts.
bool ShortcutGate::pass(Clock::time_point now) {
    if (now - last_ < std::chrono::milliseconds(300)) return false;
    last_ = now;
    return true;
}

void bind_activation_shortcut(shell::App& app, const std::string& text, const Handlers& handlers) {
    if (text.empty()) return;
    auto keys = shell::parse_accelerator(text);
    if (!keys) {
        log("Invalid activation shortcut '" + text + "': " + keys.error());
        return;
    }
    struct Bound {
        std::mutex mutex;  // held for the whole toggle
        ShortcutGate gate{ShortcutGate::Clock::now()};
    };
    // Copies of the handler share this one gate and mutex.
    auto bound = std::make_shared<Bound>();
    auto pressed = [&app, handlers, bound] {
        std::lock_guard lock(bound->mutex);
        if (!bound->gate.pass(ShortcutGate::Clock::now())) return;
        toggle_windows(app, handlers);
    };
    if (auto grabbed = shell::bind_global_keys(*keys, pressed); !grabbed)
        log("Failed to bind global shortcut '" + text + "': " + grabbed.error());
}

}  // namespace vyre
