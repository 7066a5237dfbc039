/*
 * Builds the tray's menu entries and picks its icon as plain values. The ids given to the items
 * here are the ones handle_tray_menu_event compares against, so both have to change together.
 */
#include "lib/tray_menu.h"

#include <string>

#include "base/ui_texts.h"

namespace vyre {
namespace {

// Tray items have no keys.
shell::MenuItem item(const char* id, TextId label, UiLanguage language) {
    return {id, std::string(ui_text(label, language)), true, std::nullopt};
}

}  // namespace

std::vector<shell::MenuEntry> build_tray_menu(const TrayMenuInputs& in) {
    std::vector<shell::MenuEntry> menu;
    if (in.new_window_enabled) menu.push_back(item("tray_new_window", TextId::NewWindow, in.language));
    menu.push_back(item("hide_app", TextId::Hide, in.language));
    menu.push_back(item("show_app", TextId::Show, in.language));
    if (in.popover_mode) {
        menu.push_back(shell::MenuSeparator{});
        // The mark is only the state at build time.
        menu.push_back(shell::MenuCheckItem{kTrayAlwaysOnTopId, std::string(ui_text(TextId::AlwaysOnTop, in.language)),
                                            true, in.always_on_top, std::nullopt});
        menu.push_back(shell::MenuSeparator{});
    }
    menu.push_back(item("quit", TextId::Quit, in.language));
    return menu;
}

Result<TrayIconChoice> choose_tray_icon(const TrayIconInputs& in, const IconLoader& load) {
    using Kind = TrayIconChoice::Kind;
    if (in.resource) {
        // A missing executable callback is treated like a failed one: once a resource is
        // configured, the program's own folder must be known.
        auto exe = in.executable ? in.executable() : Result<std::filesystem::path>(fail("no executable path"));
        if (!exe) return fail(exe.error());
        // For a program at /opt/demo/app and the resource tray.png this gives /opt/demo/tray.png.
        std::filesystem::path file = exe->parent_path() / *in.resource;
        if (in.exists && in.exists(file)) {
            if (auto loaded = load(file); !loaded)
                return fail("Could not load bundled system tray icon " + file.string() + ": " + loaded.error());
            return TrayIconChoice{Kind::File, file};
        }
    }
    // Unlike the bundled resource, a configured path that does not load is no error; the choice
    // moves on to the window icon.
    if (!in.path.empty() && load(in.path)) return TrayIconChoice{Kind::File, in.path};
    if (in.has_window_icon) return TrayIconChoice{Kind::WindowIcon, {}};
    return TrayIconChoice{};
}

}  // namespace vyre
