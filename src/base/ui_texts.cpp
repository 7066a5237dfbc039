/*
 * Keeps the program's own texts in a table built at compile time and looks them up by text and
 * language. A row's position is its TextId's number and a column's position its UiLanguage's
 * number, so a lookup is plain indexing, with English as the fallback. The shorter ui_text returns
 * a view of a string literal, good for the life of the process; the longer one starts from that
 * view and builds a new string with the "{}" slots filled. The table is constant, so calls need no
 * order or lock.
 */
#include "base/ui_texts.h"

#include <array>

namespace vyre {
namespace {

// Columns in the order of UiLanguage's values; an empty one reads English.
using Row = std::array<std::string_view, 5>;

// `id` plays no part in a lookup, which goes by position; rows_follow_ids compares it with the
// row's index, and it shows a reader which text the row holds.
struct Entry {
    TextId id;
    Row text;
};

using T = TextId;

// A new row goes where its TextId stands in the enumeration. Column 0 must hold text, since the
// other columns fall back to it. A row may stop early: the columns left out are empty views, so
// DownloadStart, with two texts, reads English in Traditional Chinese, German and French. Long
// texts are adjacent literals that join into one; a comma missing between two columns would join
// them too and shift the later ones, which rows_follow_ids does not notice.
constexpr Entry kTexts[] = {
    {T::About, {"About {}", "关于 {}", "關於 {}", "Über {}", "À propos de {}"}},
    {T::Services, {"Services", "服务", "服務", "Dienste", "Services"}},
    {T::HideApp, {"Hide {}", "隐藏 {}", "隱藏 {}", "{} ausblenden", "Masquer {}"}},
    {T::HideOthers, {"Hide Others", "隐藏其他", "隱藏其他", "Andere ausblenden", "Masquer les autres"}},
    {T::ShowAll, {"Show All", "全部显示", "顯示全部", "Alle einblenden", "Tout afficher"}},
    {T::QuitApp, {"Quit {}", "退出 {}", "結束 {}", "{} beenden", "Quitter {}"}},
    {T::File, {"File", "文件", "檔案", "Ablage", "Fichier"}},
    {T::NewWindow, {"New Window", "新建窗口", "新增視窗", "Neues Fenster", "Nouvelle fenêtre"}},
    {T::CloseWindow, {"Close Window", "关闭窗口", "關閉視窗", "Fenster schließen", "Fermer la fenêtre"}},
    {T::Print, {"Print…", "打印…", "列印…", "Drucken…", "Imprimer…"}},
    {T::ClearCache,
     {"Clear Cache & Restart…", "清除缓存并重启…", "清除快取並重新啟動…", "Cache leeren und neu starten…",
      "Vider le cache et redémarrer…"}},
    {T::Edit, {"Edit", "编辑", "編輯", "Bearbeiten", "Édition"}},
    {T::Undo, {"Undo", "撤销", "還原", "Widerrufen", "Annuler"}},
    {T::Redo, {"Redo", "重做", "重做", "Wiederholen", "Rétablir"}},
    {T::Cut, {"Cut", "剪切", "剪下", "Ausschneiden", "Couper"}},
    {T::Copy, {"Copy", "拷贝", "拷貝", "Kopieren", "Copier"}},
    {T::Paste, {"Paste", "粘贴", "貼上", "Einsetzen", "Coller"}},
    {T::PasteAndMatchStyle,
     {"Paste and Match Style", "粘贴并匹配样式", "貼上並符合樣式", "Einsetzen und Stil anpassen",
      "Coller et adapter le style"}},
    {T::SelectAll, {"Select All", "全选", "全選", "Alles auswählen", "Tout sélectionner"}},
    {T::Find, {"Find…", "查找…", "尋找…", "Suchen…", "Rechercher…"}},
    {T::FindNext, {"Find Next", "查找下一个", "尋找下一個", "Weitersuchen", "Rechercher le suivant"}},
    {T::FindPrevious, {"Find Previous", "查找上一个", "尋找上一個", "Rückwärts suchen", "Rechercher le précédent"}},
    {T::CopyUrl, {"Copy URL", "拷贝网址", "拷貝網址", "Adresse kopieren", "Copier l'adresse"}},
    {T::View, {"View", "显示", "顯示方式", "Darstellung", "Présentation"}},
    {T::Reload, {"Reload", "重新加载", "重新載入", "Neu laden", "Actualiser"}},
    {T::ZoomIn, {"Zoom In", "放大", "放大", "Vergrößern", "Agrandir"}},
    {T::ZoomOut, {"Zoom Out", "缩小", "縮小", "Verkleinern", "Réduire"}},
    {T::ActualSize, {"Actual Size", "实际大小", "實際大小", "Originalgröße", "Taille réelle"}},
    {T::ToggleFullScreen,
     {"Toggle Full Screen", "切换全屏幕", "切換全螢幕", "Vollbild umschalten", "Basculer en plein écran"}},
    {T::ToggleDeveloperTools,
     {"Toggle Developer Tools", "切换开发者工具", "切換開發者工具", "Entwicklerwerkzeuge umschalten",
      "Afficher ou masquer les outils de développement"}},
    {T::Navigation, {"Navigation", "导航", "導覽", "Navigation", "Navigation"}},
    {T::Back, {"Back", "后退", "上一頁", "Zurück", "Précédent"}},
    {T::Forward, {"Forward", "前进", "下一頁", "Vorwärts", "Suivant"}},
    {T::GoHome, {"Go Home", "返回主页", "回到首頁", "Zur Startseite", "Page d'accueil"}},
    {T::OpenUrl, {"Open URL…", "前往网址…", "前往網址…", "Adresse öffnen…", "Ouvrir une adresse…"}},
    {T::Extensions, {"Extensions", "扩展", "擴充功能", "Erweiterungen", "Extensions"}},
    {T::ExtensionOptions, {"Options", "选项", "選項", "Einstellungen", "Options"}},
    {T::Window, {"Window", "窗口", "視窗", "Fenster", "Fenêtre"}},
    {T::Minimize, {"Minimize", "最小化", "最小化", "Im Dock ablegen", "Placer dans le Dock"}},
    {T::Zoom, {"Zoom", "缩放", "縮放", "Zoomen", "Réduire/agrandir"}},
    {T::AlwaysOnTop, {"Always on Top", "窗口置顶", "視窗置頂", "Immer im Vordergrund", "Toujours au premier plan"}},
    {T::Help, {"Help", "帮助", "輔助說明", "Hilfe", "Aide"}},
    {T::BuiltWith, {"Built with Vyre", "使用 Vyre 构建", "使用 Vyre 建置", "Erstellt mit Vyre", "Créé avec Vyre"}},

    {T::Ok, {"OK", "好", "好", "OK", "OK"}},
    {T::Cancel, {"Cancel", "取消", "取消", "Abbrechen", "Annuler"}},
    {T::Continue, {"Continue", "继续", "繼續", "Weiter", "Continuer"}},

    {T::ClearCacheTitle,
     {"Clear Cache & Restart?", "清除缓存并重启？", "清除快取並重新啟動？", "Cache leeren und neu starten?",
      "Vider le cache et redémarrer ?"}},
    {T::ClearCacheText,
     {"This will clear cached data, cookies, and active sign-in sessions, then restart the app.",
      "这将清除缓存数据、Cookie 和当前登录状态，并重新启动应用。",
      "這將會清除快取資料、Cookie 與目前的登入狀態，並重新啟動應用程式。",
      "Dadurch werden zwischengespeicherte Daten, Cookies und Ihre aktiven Anmeldungen gelöscht und die App neu "
      "gestartet.",
      "Cela effacera les données en cache, les cookies et vos sessions actives, puis redémarrera l'application."}},
    {T::ClearCacheConfirm,
     {"Clear & Restart", "清除并重启", "清除並重新啟動", "Leeren und neu starten", "Vider et redémarrer"}},

    {T::OpenUrlTitle, {"Open URL", "前往网址", "前往網址", "Adresse öffnen", "Ouvrir une adresse"}},
    {T::OpenUrlExplanation,
     {"Paste an http:// or https:// link (such as an email sign-in link) to open it in this app window.",
      "粘贴 http:// 或 https:// 链接（例如邮件里的登录链接），将在当前应用窗口内打开。",
      "貼上 http:// 或 https:// 連結（例如郵件中的登入連結），將在目前應用程式視窗內開啟。",
      "Fügen Sie einen http://- oder https://-Link (z. B. einen Anmeldelink aus einer E-Mail) ein, um ihn in diesem "
      "App-Fenster zu öffnen.",
      "Collez un lien http:// ou https:// (par exemple un lien de connexion reçu par e-mail) pour l'ouvrir dans "
      "cette fenêtre."}},
    {T::OpenUrlOpen, {"Open", "打开", "開啟", "Öffnen", "Ouvrir"}},

    {T::Hide, {"Hide", "隐藏", "隱藏", "Ausblenden", "Masquer"}},
    {T::Show, {"Show", "显示", "顯示", "Einblenden", "Afficher"}},
    {T::Quit, {"Quit", "退出", "結束", "Beenden", "Quitter"}},

    {T::BackButton, {"Back", "返回", "上一頁", "Zurück", "Précédent"}},

    {T::StopDialogs,
     {"Stop Dialogs from This Page", "阻止此页面的更多对话框", "阻止此頁面的更多對話框",
      "Weitere Dialoge dieser Seite blockieren", "Bloquer les dialogues de cette page"}},
    {T::OtherFrameSays, {"{} says:", "{} 显示：", "{} 顯示：", "{} meldet:", "{} indique :"}},
    {T::UnknownFrameSays,
     {"A page of another site says:", "其他网站的网页显示：", "其他網站的網頁顯示：",
      "Eine Seite einer anderen Website meldet:", "Une page d'un autre site indique :"}},

    {T::PasskeyExists,
     {"This App Already Has a Passkey for {}", "这个应用里已经有 {} 的通行密钥", "這個應用程式裡已經有 {} 的通行密鑰",
      "Diese App hat bereits einen Passkey für {}", "Cette application possède déjà une clé d'accès pour {}"}},
    {T::NoPasskey,
     {"No Passkey for {}", "这个应用里没有 {} 的通行密钥", "這個應用程式裡沒有 {} 的通行密鑰", "Kein Passkey für {}",
      "Aucune clé d'accès pour {}"}},
    // Passkeys of other apps and password managers stand where the system
    // keychain's would.
    {T::NoPasskeyDetail,
     {"Passkeys saved in other apps can't be used in this app. Sign in another way, then add a passkey in the "
      "site's settings.",
      "其他应用里的通行密钥在这里用不了，可以先用其他方式登录，再到网站设置里添加通行密钥。",
      "其他應用程式裡的通行密鑰在這裡無法使用，可以先用其他方式登入，再到網站設定裡加入通行密鑰。",
      "Passkeys aus anderen Apps können in dieser App nicht verwendet werden. Melden Sie sich auf andere Weise an "
      "und fügen Sie dann in den Einstellungen der Website einen Passkey hinzu.",
      "Les clés d'accès d'autres applications ne peuvent pas être utilisées dans cette application. Connectez-vous "
      "autrement, puis ajoutez une clé d'accès dans les réglages du site."}},
    {T::PasskeySignIn, {"Sign In to {}", "登录 {}", "登入 {}", "Bei {} anmelden", "Se connecter à {}"}},
    {T::PasskeyConsent,
     {"“{}” is trying to {}.", "“{}”正在尝试{}。", "「{}」正在嘗試{}。", "„{}“ versucht, {}.", "« {} » souhaite {}."}},
    {T::PasskeySaveReason,
     {"save a passkey for {}", "为 {} 存储通行密钥", "為 {} 儲存通行密鑰", "einen Passkey für {} zu sichern",
      "enregistrer une clé d'accès pour {}"}},
    {T::PasskeySignInReason,
     {"sign in to {}", "登录 {}", "登入 {}", "sich bei {} anzumelden", "vous connecter à {}"}},

    {T::ServerSignIn, {"Sign In to {}"}},
    {T::ServerSignInAgain, {"Couldn't Sign In to {}"}},
    {T::ServerWrongPassword, {"The username or password was incorrect. Try again."}},
    {T::ServerCredentialsFor, {"Enter the username and password for {}."}},
    {T::ServerCredentials, {"Enter the username and password for this server."}},
    {T::SignIn, {"Sign In"}},
    {T::Username, {"Username:"}},
    {T::Password, {"Password:"}},

    {T::DownloadStart, {"Start downloading~", "开始下载中~"}},
    {T::DownloadSaved, {"Download successful, saved to download directory~", "下载成功，已保存到下载目录~"}},
    {T::DownloadSavedReveal, {"Download successful, click to show in folder~", "下载成功，点击在文件夹中显示~"}},
    {T::DownloadFailed, {"Download failed~", "下载失败~"}},
    {T::DownloadSaveFailed, {"Cannot save to the download directory~", "无法保存到下载目录~"}},
};

// Runs during compilation. Row i must carry the id whose number is i: with the Undo and Redo rows
// swapped, each would sit at the other's index and the result would be false. Without this check,
// ui_text would show one text in place of another with no error.
constexpr bool rows_follow_ids() {
    // A row missing at the end leaves the others in step, so the loop alone would not see it; the
    // count does.
    if (std::size(kTexts) != kTextCount) return false;
    for (std::size_t i = 0; i < std::size(kTexts); ++i)
        if (static_cast<std::size_t>(kTexts[i].id) != i) return false;
    return true;
}
// This is also what lets ui_text use kTextCount as the bound for indexing kTexts.
static_assert(rows_follow_ids(), "one row per TextId, in the enumeration's order");

}  // namespace

std::string_view ui_text(TextId id, UiLanguage language) {
    const auto row = static_cast<std::size_t>(id);
    // An id outside the table gives an empty text rather than a read past its end; a negative
    // number turns into a huge one in the cast and stops here as well.
    if (row >= kTextCount) return {};
    const Row& text = kTexts[row].text;
    const auto column = static_cast<std::size_t>(language);
    // Covers a language number beyond the columns as well as a text left out: SignIn in French
    // looks at column 4, finds it empty and returns "Sign In" from column 0.
    if (column < text.size() && !text[column].empty()) return text[column];
    return text[0];
}

// Each "{}" takes the next value from left to right, so a translation with two slots, such as
// PasskeyConsent, must keep their order. Values beyond the slots are dropped, and slots beyond the
// values stay in the text as "{}". The result owns its bytes, so the values need to live only
// until the call returns.
std::string ui_text(TextId id, UiLanguage language, std::initializer_list<std::string_view> values) {
    const std::string_view pattern = ui_text(id, language);
    std::string out;
    auto value = values.begin();
    // Reads the pattern and not `out`, so a value that itself holds "{}" is copied as it is. Going
    // byte by byte suits Chinese or accented text too, since no byte of a multi-byte UTF-8
    // character equals a brace.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // At the last byte substr gives a single character, which cannot equal "{}", so the
        // lookahead needs no bounds test.
        if (value != values.end() && pattern.substr(i, 2) == "{}") {
            out += *value++;
            // Steps over "{", and the loop's own increment over "}": "{} ausblenden" with "Notes"
            // continues at index 2 and gives "Notes ausblenden".
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace vyre
