#include "lib/flags.h"

#include "app/window/window_labels.h"
#include "shell/plugins.h"

namespace vyre {

StartupFlags startup_flags(const config::VyreConfig& config) {
    const config::WindowConfig& w = config.windows.front();
    StartupFlags f;
    f.popover_mode = w.popover;
    f.tray_enabled = config.system_tray.current() || w.popover;
    f.new_window_enabled = config.multi_window && !w.popover;
    f.find_enabled = w.enable_find;
    f.fullscreen_window = w.fullscreen && !w.popover;
    f.start_hidden = w.start_to_tray && f.tray_enabled;
    f.close_hides = w.hide_on_close || w.popover;
    f.restore_flag = config::should_restore_last_url(w);
    return f;
}

std::uint32_t window_state_flags(const config::WindowConfig& first) {
    using namespace shell::state_flags;
    if (first.popover) return kSize;
    if (first.fullscreen) return kFullscreen;
    return kSize | kPosition | kMaximized | kDecorations;
}

bool window_state_filter(std::string_view label, bool new_window_enabled) {
    if (label == window::kMainWindowLabel) return true;
    return new_window_enabled && window::is_numbered_app_window_label(label);
}

}  // namespace vyre
