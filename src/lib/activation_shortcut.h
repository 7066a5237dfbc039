// The key combination that shows or hides the application from anywhere on
// the desktop.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "lib/handlers.h"
#include "shell/app.h"

namespace vyre {

// Lets an event of the shortcut act only when 300 ms have passed since the
// last one that did (or since the binding): a press reported twice, or a
// press and its release, acts once.
class ShortcutGate {
public:
    using Clock = std::chrono::steady_clock;
    explicit ShortcutGate(Clock::time_point bound_at) : last_(bound_at) {}
    // True when the event at `now` may act; it is then the last one.
    bool pass(Clock::time_point now);

private:
    Clock::time_point last_;
};

// Parses and binds `text` (empty: nothing); a text that does not parse or
// keys that cannot be had are logged, and the application goes on without.
void bind_activation_shortcut(shell::App& app, const std::string& text, const Handlers& handlers);

}  // namespace vyre
