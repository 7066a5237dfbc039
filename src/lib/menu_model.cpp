#include "lib/menu_model.h"

#include <array>
#include <cstddef>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>

#include "base/text.h"

namespace vyre {
namespace {

using shell::MenuCheckItem;
using shell::MenuEntry;
using shell::MenuItem;
using shell::MenuSeparator;
using shell::MenuStandardItem;
using shell::Submenu;
using Kind = MenuStandardItem::Kind;

// One text in every language, in the order of UiLanguage's values.
using Row = std::array<std::string_view, 5>;

std::size_t index_of(UiLanguage language) {
    const auto i = static_cast<std::size_t>(language);
    return i < std::tuple_size_v<Row> ? i : 0;  // an unknown value reads as English
}

// Labels that hold the application name mark its place with "{}", since
// German puts it first.
constexpr Row kAbout{"About {}", "关于 {}", "關於 {}", "Über {}", "À propos de {}"};
constexpr Row kServices{"Services", "服务", "服務", "Dienste", "Services"};
constexpr Row kHide{"Hide {}", "隐藏 {}", "隱藏 {}", "{} ausblenden", "Masquer {}"};
constexpr Row kHideOthers{"Hide Others", "隐藏其他", "隱藏其他", "Andere ausblenden", "Masquer les autres"};
constexpr Row kShowAll{"Show All", "全部显示", "顯示全部", "Alle einblenden", "Tout afficher"};
constexpr Row kQuit{"Quit {}", "退出 {}", "結束 {}", "{} beenden", "Quitter {}"};
constexpr Row kFile{"File", "文件", "檔案", "Ablage", "Fichier"};
constexpr Row kNewWindow{"New Window", "新建窗口", "新增視窗", "Neues Fenster", "Nouvelle fenêtre"};
constexpr Row kCloseWindow{"Close Window", "关闭窗口", "關閉視窗", "Fenster schließen", "Fermer la fenêtre"};
constexpr Row kPrint{"Print…", "打印…", "列印…", "Drucken…", "Imprimer…"};
constexpr Row kClearCache{"Clear Cache & Restart…", "清除缓存并重启…", "清除快取並重新啟動…",
                          "Cache leeren und neu starten…", "Vider le cache et redémarrer…"};
constexpr Row kEdit{"Edit", "编辑", "編輯", "Bearbeiten", "Édition"};
constexpr Row kUndo{"Undo", "撤销", "還原", "Widerrufen", "Annuler"};
constexpr Row kRedo{"Redo", "重做", "重做", "Wiederholen", "Rétablir"};
constexpr Row kCut{"Cut", "剪切", "剪下", "Ausschneiden", "Couper"};
constexpr Row kCopy{"Copy", "拷贝", "拷貝", "Kopieren", "Copier"};
constexpr Row kPaste{"Paste", "粘贴", "貼上", "Einsetzen", "Coller"};
constexpr Row kPastePlain{"Paste and Match Style", "粘贴并匹配样式", "貼上並符合樣式", "Einsetzen und Stil anpassen",
                          "Coller et adapter le style"};
constexpr Row kSelectAll{"Select All", "全选", "全選", "Alles auswählen", "Tout sélectionner"};
constexpr Row kFind{"Find…", "查找…", "尋找…", "Suchen…", "Rechercher…"};
constexpr Row kFindNext{"Find Next", "查找下一个", "尋找下一個", "Weitersuchen", "Rechercher le suivant"};
constexpr Row kFindPrevious{"Find Previous", "查找上一个", "尋找上一個", "Rückwärts suchen", "Rechercher le précédent"};
constexpr Row kCopyUrl{"Copy URL", "拷贝网址", "拷貝網址", "Adresse kopieren", "Copier l'adresse"};
constexpr Row kView{"View", "显示", "顯示方式", "Darstellung", "Présentation"};
constexpr Row kReload{"Reload", "重新加载", "重新載入", "Neu laden", "Actualiser"};
constexpr Row kZoomIn{"Zoom In", "放大", "放大", "Vergrößern", "Agrandir"};
constexpr Row kZoomOut{"Zoom Out", "缩小", "縮小", "Verkleinern", "Réduire"};
constexpr Row kActualSize{"Actual Size", "实际大小", "實際大小", "Originalgröße", "Taille réelle"};
constexpr Row kFullScreen{"Toggle Full Screen", "切换全屏幕", "切換全螢幕", "Vollbild umschalten",
                          "Basculer en plein écran"};
constexpr Row kDevTools{"Toggle Developer Tools", "切换开发者工具", "切換開發者工具", "Entwicklerwerkzeuge umschalten",
                        "Afficher ou masquer les outils de développement"};
constexpr Row kNavigation{"Navigation", "导航", "導覽", "Navigation", "Navigation"};
constexpr Row kBack{"Back", "后退", "上一頁", "Zurück", "Précédent"};
constexpr Row kForward{"Forward", "前进", "下一頁", "Vorwärts", "Suivant"};
constexpr Row kGoHome{"Go Home", "返回主页", "回到首頁", "Zur Startseite", "Page d'accueil"};
constexpr Row kOpenUrl{"Open URL…", "前往网址…", "前往網址…", "Adresse öffnen…", "Ouvrir une adresse…"};
constexpr Row kExtensions{"Extensions", "扩展", "擴充功能", "Erweiterungen", "Extensions"};
constexpr Row kWindow{"Window", "窗口", "視窗", "Fenster", "Fenêtre"};
constexpr Row kMinimize{"Minimize", "最小化", "最小化", "Im Dock ablegen", "Placer dans le Dock"};
constexpr Row kZoom{"Zoom", "缩放", "縮放", "Zoomen", "Réduire/agrandir"};
constexpr Row kAlwaysOnTop{"Always on Top", "窗口置顶", "視窗置頂", "Immer im Vordergrund", "Toujours au premier plan"};
constexpr Row kHelp{"Help", "帮助", "輔助說明", "Hilfe", "Aide"};
constexpr Row kBuiltWith{"Built with Vyre", "使用 Vyre 构建", "使用 Vyre 建置", "Erstellt mit Vyre", "Créé avec Vyre"};

constexpr Row kClearCacheTitle{"Clear Cache & Restart?", "清除缓存并重启？", "清除快取並重新啟動？",
                               "Cache leeren und neu starten?", "Vider le cache et redémarrer ?"};
constexpr Row kClearCacheText{
    "This will clear cached data, cookies, and active sign-in sessions, then restart the app.",
    "这将清除缓存数据、Cookie 和当前登录状态，并重新启动应用。",
    "這將會清除快取資料、Cookie 與目前的登入狀態，並重新啟動應用程式。",
    "Dadurch werden zwischengespeicherte Daten, Cookies und Ihre aktiven Anmeldungen gelöscht und die App neu "
    "gestartet.",
    "Cela effacera les données en cache, les cookies et vos sessions actives, puis redémarrera l'application."};
constexpr Row kClearCacheConfirm{"Clear & Restart", "清除并重启", "清除並重新啟動", "Leeren und neu starten",
                                 "Vider et redémarrer"};
constexpr Row kCancel{"Cancel", "取消", "取消", "Abbrechen", "Annuler"};

constexpr Row kOpenUrlTitle{"Open URL", "前往网址", "前往網址", "Adresse öffnen", "Ouvrir une adresse"};
constexpr Row kOpenUrlExplanation{
    "Paste an http:// or https:// link (such as an email sign-in link) to open it in this app window.",
    "粘贴 http:// 或 https:// 链接（例如邮件里的登录链接），将在当前应用窗口内打开。",
    "貼上 http:// 或 https:// 連結（例如郵件中的登入連結），將在目前應用程式視窗內開啟。",
    "Fügen Sie einen http://- oder https://-Link (z. B. einen Anmeldelink aus einer E-Mail) ein, um ihn in diesem "
    "App-Fenster zu öffnen.",
    "Collez un lien http:// ou https:// (par exemple un lien de connexion reçu par e-mail) pour l'ouvrir dans cette "
    "fenêtre."};
constexpr Row kOpenButton{"Open", "打开", "開啟", "Öffnen", "Ouvrir"};

constexpr std::string_view kToolPackage = "vyre";
constexpr std::string_view kToolName = "Vyre";
// The program's package, as the name rule knows it.
constexpr std::string_view kPackageName = "vyre";
constexpr std::string_view kExtensionIdPrefix = "extension_settings:";

// Builds the entries of one submenu in the chosen language.
class Builder {
public:
    explicit Builder(UiLanguage language) : lang_(index_of(language)) {}

    std::string text(const Row& row) const { return std::string(row[lang_]); }

    // The name goes in verbatim: only the pattern's own "{}" is replaced.
    std::string text(const Row& row, std::string_view name) const {
        const std::string_view pattern = row[lang_];
        const std::size_t at = pattern.find("{}");
        if (at == std::string_view::npos) return std::string(pattern);
        std::string out(pattern.substr(0, at));
        out += name;
        out += pattern.substr(at + 2);
        return out;
    }

    void item(std::vector<MenuEntry>& out, const char* id, const Row& label, const char* accel,
              bool enabled = true) const {
        out.emplace_back(MenuItem{id, text(label), enabled, std::string(accel)});
    }

    void standard(std::vector<MenuEntry>& out, Kind kind, std::string label) const {
        out.emplace_back(MenuStandardItem{kind, std::move(label)});
    }
    void standard(std::vector<MenuEntry>& out, Kind kind, const Row& label) const {
        standard(out, kind, text(label));
    }

    static void separator(std::vector<MenuEntry>& out) { out.emplace_back(MenuSeparator{}); }

private:
    std::size_t lang_;
};

Submenu app_submenu(const Builder& b, const std::string& name) {
    Submenu s{name, {}};
    auto& e = s.entries;
    b.standard(e, Kind::About, b.text(kAbout, name));
    b.separator(e);
    b.standard(e, Kind::Services, kServices);
    b.separator(e);
    b.standard(e, Kind::Hide, b.text(kHide, name));
    b.standard(e, Kind::HideOthers, kHideOthers);
    b.standard(e, Kind::ShowAll, kShowAll);
    b.separator(e);
    b.standard(e, Kind::Quit, b.text(kQuit, name));
    return s;
}

Submenu file_submenu(const Builder& b, bool new_window_enabled) {
    Submenu s{b.text(kFile), {}};
    auto& e = s.entries;
    if (new_window_enabled) {
        b.item(e, "new_window", kNewWindow, "CmdOrCtrl+N");
        b.separator(e);
    }
    b.standard(e, Kind::CloseWindow, kCloseWindow);
    b.separator(e);
    b.item(e, "print", kPrint, "CmdOrCtrl+P");
    b.separator(e);
    b.item(e, "clear_cache_restart", kClearCache, "CmdOrCtrl+Shift+Backspace");
    return s;
}

Submenu edit_submenu(const Builder& b, bool find_enabled) {
    Submenu s{b.text(kEdit), {}};
    auto& e = s.entries;
    b.standard(e, Kind::Undo, kUndo);
    b.standard(e, Kind::Redo, kRedo);
    b.separator(e);
    b.standard(e, Kind::Cut, kCut);
    b.standard(e, Kind::Copy, kCopy);
    b.standard(e, Kind::Paste, kPaste);
    b.item(e, "paste_and_match_style", kPastePlain, "CmdOrCtrl+Shift+Option+V");
    b.standard(e, Kind::SelectAll, kSelectAll);
    b.separator(e);
    if (find_enabled) {
        b.item(e, "find", kFind, "CmdOrCtrl+F");
        b.item(e, "find_next", kFindNext, "CmdOrCtrl+G");
        b.item(e, "find_previous", kFindPrevious, "CmdOrCtrl+Shift+G");
        b.separator(e);
    }
    b.item(e, "copy_url", kCopyUrl, "CmdOrCtrl+L");
    return s;
}

Submenu view_submenu(const Builder& b) {
    Submenu s{b.text(kView), {}};
    auto& e = s.entries;
    b.item(e, "reload", kReload, "CmdOrCtrl+R");
    b.separator(e);
    b.item(e, "zoom_in", kZoomIn, "CmdOrCtrl+=");
    b.item(e, "zoom_out", kZoomOut, "CmdOrCtrl+-");
    b.item(e, "zoom_reset", kActualSize, "CmdOrCtrl+0");
    b.separator(e);
    b.standard(e, Kind::FullScreen, kFullScreen);
    b.separator(e);
    // Always greyed out: the program offers no developer tools.
    b.item(e, "toggle_devtools", kDevTools, "CmdOrCtrl+Option+I", false);
    return s;
}

Submenu navigation_submenu(const Builder& b) {
    Submenu s{b.text(kNavigation), {}};
    auto& e = s.entries;
    b.item(e, "go_back", kBack, "CmdOrCtrl+[");
    b.item(e, "go_forward", kForward, "CmdOrCtrl+]");
    b.item(e, "go_home", kGoHome, "CmdOrCtrl+Shift+H");
    b.separator(e);
    b.item(e, "open_url", kOpenUrl, "CmdOrCtrl+Shift+L");
    return s;
}

Submenu window_submenu(const Builder& b) {
    Submenu s{b.text(kWindow), {}};
    auto& e = s.entries;
    b.standard(e, Kind::Minimize, kMinimize);
    b.standard(e, Kind::Zoom, kZoom);
    b.separator(e);
    // Starts unchecked whatever the configuration says; the first focus of a
    // window sets the real mark.
    e.emplace_back(MenuCheckItem{"always_on_top", b.text(kAlwaysOnTop), true, false, std::nullopt});
    b.separator(e);
    b.standard(e, Kind::CloseWindow, kCloseWindow);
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

shell::MenuBar build_menu_model(const MenuInputs& inputs) {
    const Builder b(inputs.language);
    shell::MenuBar bar;
    auto& s = bar.submenus;
    s.push_back(app_submenu(b, inputs.app_name));
    s.push_back(file_submenu(b, inputs.new_window_enabled));
    s.push_back(edit_submenu(b, inputs.find_enabled));
    s.push_back(view_submenu(b));
    s.push_back(navigation_submenu(b));

    Submenu extensions{b.text(kExtensions), {}};
    for (const ExtensionEntry& x : inputs.extensions) {
        if (!x.has_page) continue;
        extensions.entries.emplace_back(
            MenuItem{std::string(kExtensionIdPrefix) + x.identifier, x.display_name, true, std::nullopt});
    }
    if (!extensions.entries.empty()) s.push_back(std::move(extensions));

    s.push_back(window_submenu(b));
    Submenu help{b.text(kHelp), {}};
    help.entries.emplace_back(MenuItem{"vyre_github_link", b.text(kBuiltWith), true, std::nullopt});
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
    const std::size_t i = index_of(language);
    return {std::string(kClearCacheTitle[i]), std::string(kClearCacheText[i]), std::string(kClearCacheConfirm[i]),
            std::string(kCancel[i])};
}

OpenUrlTexts open_url_texts(UiLanguage language) {
    const std::size_t i = index_of(language);
    return {std::string(kOpenUrlTitle[i]), std::string(kOpenUrlExplanation[i]), std::string(kOpenButton[i]),
            std::string(kCancel[i])};
}

}  // namespace vyre
