#include "lib/menu_model.h"

#include <optional>
#include <utility>
#include <variant>

#include "base/text.h"
#include "base/ui_texts.h"

namespace vyre {
namespace {

using shell::MenuCheckItem;
using shell::MenuEntry;
using shell::MenuItem;
using shell::MenuSeparator;
using shell::MenuStandardItem;
using shell::Submenu;
using Kind = MenuStandardItem::Kind;
using T = TextId;

constexpr std::string_view kToolPackage = "vyre";
constexpr std::string_view kToolName = "Vyre";
// The program's package, as the name rule knows it.
constexpr std::string_view kPackageName = "vyre";
constexpr std::string_view kExtensionIdPrefix = "extension_settings:";
constexpr std::string_view kExtensionOptionsPrefix = "extension_options:";

// Builds the entries of one submenu in the chosen language.
class Builder {
public:
    explicit Builder(UiLanguage language) : language_(language) {}

    std::string text(T id) const { return std::string(ui_text(id, language_)); }
    std::string text(T id, std::string_view name) const { return ui_text(id, language_, {name}); }

    void item(std::vector<MenuEntry>& out, const char* id, T label, const char* accel, bool enabled = true) const {
        out.emplace_back(MenuItem{id, text(label), enabled, std::string(accel)});
    }

    void standard(std::vector<MenuEntry>& out, Kind kind, std::string label) const {
        out.emplace_back(MenuStandardItem{kind, std::move(label)});
    }
    void standard(std::vector<MenuEntry>& out, Kind kind, T label) const { standard(out, kind, text(label)); }

    static void separator(std::vector<MenuEntry>& out) { out.emplace_back(MenuSeparator{}); }

private:
    UiLanguage language_;
};

Submenu app_submenu(const Builder& b, const std::string& name) {
    Submenu s{name, {}};
    auto& e = s.entries;
    b.standard(e, Kind::About, b.text(T::About, name));
    b.separator(e);
    b.standard(e, Kind::Services, T::Services);
    b.separator(e);
    b.standard(e, Kind::Hide, b.text(T::HideApp, name));
    b.standard(e, Kind::HideOthers, T::HideOthers);
    b.standard(e, Kind::ShowAll, T::ShowAll);
    b.separator(e);
    b.standard(e, Kind::Quit, b.text(T::QuitApp, name));
    return s;
}

Submenu file_submenu(const Builder& b, bool new_window_enabled) {
    Submenu s{b.text(T::File), {}};
    auto& e = s.entries;
    if (new_window_enabled) {
        b.item(e, "new_window", T::NewWindow, "CmdOrCtrl+N");
        b.separator(e);
    }
    b.standard(e, Kind::CloseWindow, T::CloseWindow);
    b.separator(e);
    b.item(e, "print", T::Print, "CmdOrCtrl+P");
    b.separator(e);
    b.item(e, "clear_cache_restart", T::ClearCache, "CmdOrCtrl+Shift+Backspace");
    return s;
}

Submenu edit_submenu(const Builder& b, bool find_enabled) {
    Submenu s{b.text(T::Edit), {}};
    auto& e = s.entries;
    b.standard(e, Kind::Undo, T::Undo);
    b.standard(e, Kind::Redo, T::Redo);
    b.separator(e);
    b.standard(e, Kind::Cut, T::Cut);
    b.standard(e, Kind::Copy, T::Copy);
    b.standard(e, Kind::Paste, T::Paste);
    b.item(e, "paste_and_match_style", T::PasteAndMatchStyle, "CmdOrCtrl+Shift+Option+V");
    b.standard(e, Kind::SelectAll, T::SelectAll);
    b.separator(e);
    if (find_enabled) {
        b.item(e, "find", T::Find, "CmdOrCtrl+F");
        b.item(e, "find_next", T::FindNext, "CmdOrCtrl+G");
        b.item(e, "find_previous", T::FindPrevious, "CmdOrCtrl+Shift+G");
        b.separator(e);
    }
    b.item(e, "copy_url", T::CopyUrl, "CmdOrCtrl+L");
    return s;
}

Submenu view_submenu(const Builder& b) {
    Submenu s{b.text(T::View), {}};
    auto& e = s.entries;
    b.item(e, "reload", T::Reload, "CmdOrCtrl+R");
    b.separator(e);
    b.item(e, "zoom_in", T::ZoomIn, "CmdOrCtrl+=");
    b.item(e, "zoom_out", T::ZoomOut, "CmdOrCtrl+-");
    b.item(e, "zoom_reset", T::ActualSize, "CmdOrCtrl+0");
    b.separator(e);
    b.standard(e, Kind::FullScreen, T::ToggleFullScreen);
    b.separator(e);
    // Always greyed out: the program offers no developer tools.
    b.item(e, "toggle_devtools", T::ToggleDeveloperTools, "CmdOrCtrl+Option+I", false);
    return s;
}

Submenu navigation_submenu(const Builder& b) {
    Submenu s{b.text(T::Navigation), {}};
    auto& e = s.entries;
    b.item(e, "go_back", T::Back, "CmdOrCtrl+[");
    b.item(e, "go_forward", T::Forward, "CmdOrCtrl+]");
    b.item(e, "go_home", T::GoHome, "CmdOrCtrl+Shift+H");
    b.separator(e);
    b.item(e, "open_url", T::OpenUrl, "CmdOrCtrl+Shift+L");
    return s;
}

Submenu window_submenu(const Builder& b) {
    Submenu s{b.text(T::Window), {}};
    auto& e = s.entries;
    b.standard(e, Kind::Minimize, T::Minimize);
    b.standard(e, Kind::Zoom, T::Zoom);
    b.separator(e);
    // Starts unchecked whatever the configuration says; the first focus of a
    // window sets the real mark.
    e.emplace_back(MenuCheckItem{"always_on_top", b.text(T::AlwaysOnTop), true, false, std::nullopt});
    b.separator(e);
    b.standard(e, Kind::CloseWindow, T::CloseWindow);
    return s;
}

std::string_view kind_name(Kind kind) {
    switch (kind) {
        case Kind::About: return "about";
        case Kind::Services: return "services";
        case Kind::Hide: return "hide";
        case Kind::HideOthers: return "hide-others";
        case Kind::ShowAll: return "show-all";
        case Kind::Quit: return "quit";
        case Kind::CloseWindow: return "close-window";
        case Kind::Undo: return "undo";
        case Kind::Redo: return "redo";
        case Kind::Cut: return "cut";
        case Kind::Copy: return "copy";
        case Kind::Paste: return "paste";
        case Kind::SelectAll: return "select-all";
        case Kind::FullScreen: return "full-screen";
        case Kind::Minimize: return "minimize";
        case Kind::Zoom: return "zoom";
    }
    return "unknown";
}

void describe_item(std::string& out, const std::string& label, const std::string& id,
                   const std::optional<std::string>& accel, bool enabled) {
    out += label;
    out += " [" + id + "]";
    if (accel) out += " " + *accel;
    if (!enabled) out += " (disabled)";
}

struct EntryDescriber {
    std::string& out;
    void operator()(const MenuItem& i) const { describe_item(out, i.label, i.id, i.accelerator, i.enabled); }
    void operator()(const MenuCheckItem& i) const {
        out += i.checked ? "[x] " : "[ ] ";
        describe_item(out, i.label, i.id, i.accelerator, i.enabled);
    }
    void operator()(const MenuStandardItem& i) const {
        out += "<";
        out += kind_name(i.kind);
        out += ">";
        if (i.label) out += " " + *i.label;
    }
    void operator()(const MenuSeparator&) const { out += "---"; }
};

}  // namespace

std::string app_menu_name(std::string_view product_name, std::string_view package_name) {
    const std::string_view product = trim_unicode(product_name);
    if (!product.empty()) return std::string(product);
    const std::string_view package = trim_unicode(package_name);
    if (!package.empty() && !ascii_iequals(package, kToolPackage)) return std::string(package);
    return std::string(kToolName);
}

std::string program_name(std::string_view product_name) { return app_menu_name(product_name, kPackageName); }

std::string extension_item_id(std::string_view identifier) {
    return std::string(kExtensionIdPrefix) + std::string(identifier);
}

shell::MenuBar build_menu_model(const MenuInputs& inputs) {
    const Builder b(inputs.language);
    shell::MenuBar bar;
    auto& s = bar.submenus;
    s.push_back(app_submenu(b, inputs.app_name));
    s.push_back(file_submenu(b, inputs.new_window_enabled));
    s.push_back(edit_submenu(b, inputs.find_enabled));
    s.push_back(view_submenu(b));
    s.push_back(navigation_submenu(b));

    Submenu extensions{b.text(T::Extensions), {}};
    for (const ExtensionEntry& x : inputs.extensions) {
        if (!x.has_page && !x.has_action) continue;
        extensions.entries.emplace_back(MenuItem{extension_item_id(x.identifier), x.display_name, true, std::nullopt});
        if (x.has_options)
            extensions.entries.emplace_back(MenuItem{std::string(kExtensionOptionsPrefix) + x.identifier,
                                                     x.display_name + " – " + b.text(T::ExtensionOptions), true,
                                                     std::nullopt});
    }
    if (!extensions.entries.empty()) s.push_back(std::move(extensions));

    s.push_back(window_submenu(b));
    Submenu help{b.text(T::Help), {}};
    help.entries.emplace_back(MenuItem{"vyre_github_link", b.text(T::BuiltWith), true, std::nullopt});
    s.push_back(std::move(help));
    return bar;
}

std::string describe_menu(const shell::MenuBar& bar) {
    std::string out;
    for (const Submenu& s : bar.submenus) {
        out += s.title + "\n";
        for (const MenuEntry& e : s.entries) {
            out += "  ";
            std::visit(EntryDescriber{out}, e);
            out += "\n";
        }
    }
    return out;
}

ClearCacheTexts clear_cache_texts(UiLanguage language) {
    const Builder b(language);
    return {b.text(T::ClearCacheTitle), b.text(T::ClearCacheText), b.text(T::ClearCacheConfirm), b.text(T::Cancel)};
}

OpenUrlTexts open_url_texts(UiLanguage language) {
    const Builder b(language);
    return {b.text(T::OpenUrlTitle), b.text(T::OpenUrlExplanation), b.text(T::OpenUrlOpen), b.text(T::Cancel)};
}

}  // namespace vyre
