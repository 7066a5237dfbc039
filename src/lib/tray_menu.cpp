#include "lib/tray_menu.h"

#include <array>

namespace vyre {
namespace {

struct TrayTexts {
    const char* new_window;
    const char* hide;
    const char* show;
    const char* always_on_top;
    const char* quit;
};

// Indexed by UiLanguage.
constexpr std::array<TrayTexts, 5> kTexts{{
    {"New Window", "Hide", "Show", "Always on Top", "Quit"},
    {"新建窗口", "隐藏", "显示", "窗口置顶", "退出"},
    {"新增視窗", "隱藏", "顯示", "視窗置頂", "結束"},
    {"Neues Fenster", "Ausblenden", "Einblenden", "Immer im Vordergrund", "Beenden"},
    {"Nouvelle fenêtre", "Masquer", "Afficher", "Toujours au premier plan", "Quitter"},
}};

// Tray items have no keys.
shell::MenuItem item(const char* id, const char* label) { return {id, label, true, std::nullopt}; }

}  // namespace

std::vector<shell::MenuEntry> build_tray_menu(const TrayMenuInputs& in) {
    const TrayTexts& t = kTexts.at(static_cast<size_t>(in.language));
    std::vector<shell::MenuEntry> menu;
    if (in.new_window_enabled) menu.push_back(item("tray_new_window", t.new_window));
    menu.push_back(item("hide_app", t.hide));
    menu.push_back(item("show_app", t.show));
    if (in.popover_mode) {
        menu.push_back(shell::MenuSeparator{});
        menu.push_back(shell::MenuCheckItem{kTrayAlwaysOnTopId, t.always_on_top, true, in.always_on_top, std::nullopt});
        menu.push_back(shell::MenuSeparator{});
    }
    menu.push_back(item("quit", t.quit));
    return menu;
}

Result<TrayIconChoice> choose_tray_icon(const TrayIconInputs& in, const IconLoader& load) {
    using Kind = TrayIconChoice::Kind;
    if (in.resource) {
        auto exe = in.executable ? in.executable() : Result<std::filesystem::path>(fail("no executable path"));
        if (!exe) return fail(exe.error());
        std::filesystem::path file = exe->parent_path() / *in.resource;
        if (in.exists && in.exists(file)) {
            if (auto loaded = load(file); !loaded)
                return fail("Could not load bundled system tray icon " + file.string() + ": " + loaded.error());
            return TrayIconChoice{Kind::File, file};
        }
    }
    if (!in.path.empty() && load(in.path)) return TrayIconChoice{Kind::File, in.path};
    if (in.has_window_icon) return TrayIconChoice{Kind::WindowIcon, {}};
    return TrayIconChoice{};
}

}  // namespace vyre
