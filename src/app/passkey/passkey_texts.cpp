#include "app/passkey/passkey_texts.h"

#include <glib.h>

#include <algorithm>
#include <functional>
#include <map>

namespace vyre::passkey {
namespace {

// `pattern` with every "{}" replaced by `value`, in order.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.substr(i, 2) == "{}" && value != values.end()) {
            out += *value++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

int index_of(UiLanguage language) { return static_cast<int>(language); }

}  // namespace

DialogText exclusion_notice(std::string_view rp_id, UiLanguage language) {
    static constexpr const char* message[] = {
        "This App Already Has a Passkey for {}", "这个应用里已经有 {} 的通行密钥", "這個應用程式裡已經有 {} 的通行密鑰",
        "Diese App hat bereits einen Passkey für {}", "Cette application possède déjà une clé d'accès pour {}"};
    static constexpr const char* ok[] = {"OK", "好", "好", "OK", "OK"};
    const int i = index_of(language);
    return {fill(message[i], {rp_id}), "", {ok[i]}};
}

DialogText no_passkey_notice(std::string_view rp_id, UiLanguage language) {
    static constexpr const char* message[] = {"No Passkey for {}", "这个应用里没有 {} 的通行密钥",
                                              "這個應用程式裡沒有 {} 的通行密鑰", "Kein Passkey für {}",
                                              "Aucune clé d'accès pour {}"};
    // Passkeys of other apps and password managers stand where the system
    // keychain's would.
    static constexpr const char* detail[] = {
        "Passkeys saved in other apps can't be used in this app. Sign in another way, then add a passkey in the "
        "site's settings.",
        "其他应用里的通行密钥在这里用不了，可以先用其他方式登录，再到网站设置里添加通行密钥。",
        "其他應用程式裡的通行密鑰在這裡無法使用，可以先用其他方式登入，再到網站設定裡加入通行密鑰。",
        "Passkeys aus anderen Apps können in dieser App nicht verwendet werden. Melden Sie sich auf andere Weise an "
        "und fügen Sie dann in den Einstellungen der Website einen Passkey hinzu.",
        "Les clés d'accès d'autres applications ne peuvent pas être utilisées dans cette application. Connectez-vous "
        "autrement, puis ajoutez une clé d'accès dans les réglages du site."};
    static constexpr const char* ok[] = {"OK", "好", "好", "OK", "OK"};
    const int i = index_of(language);
    return {fill(message[i], {rp_id}), detail[i], {ok[i]}};
}

namespace {
constexpr const char* kContinue[] = {"Continue", "继续", "繼續", "Weiter", "Continuer"};
constexpr const char* kCancel[] = {"Cancel", "取消", "取消", "Abbrechen", "Annuler"};
}  // namespace

DialogText account_picker(std::string_view rp_id, UiLanguage language) {
    static constexpr const char* message[] = {"Sign In to {}", "登录 {}", "登入 {}", "Bei {} anmelden",
                                              "Se connecter à {}"};
    const int i = index_of(language);
    return {fill(message[i], {rp_id}), "", {kContinue[i], kCancel[i]}};
}

DialogText consent(std::string_view product, std::string_view reason, std::string_view account,
                   UiLanguage language) {
    static constexpr const char* message[] = {"“{}” is trying to {}.", "“{}”正在尝试{}。", "「{}」正在嘗試{}。",
                                              "„{}“ versucht, {}.", "« {} » souhaite {}."};
    const int i = index_of(language);
    return {fill(message[i], {product, reason}), std::string(account), {kContinue[i], kCancel[i]}};
}

std::vector<Passkey> order_candidates(std::vector<Passkey> candidates) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Passkey& a, const Passkey& b) { return a.created > b.created; });
    return candidates;
}

std::vector<std::string> account_labels(const std::vector<Passkey>& candidates,
                                        const std::function<std::string(std::uint64_t)>& when) {
    std::vector<std::string> base;
    std::map<std::string, int> count;
    for (const Passkey& p : candidates) {
        base.push_back(!p.user_name.empty() ? p.user_name : !p.display_name.empty() ? p.display_name : p.rp_id);
        ++count[base.back()];
    }
    for (std::size_t i = 0; i < base.size(); ++i)
        if (count[base[i]] > 1) base[i] += " · " + when(candidates[i].created);
    return base;
}

std::string local_date_time(std::uint64_t seconds) {
    GDateTime* time = g_date_time_new_from_unix_local(static_cast<gint64>(seconds));
    if (!time) return std::to_string(seconds);
    gchar* text = g_date_time_format(time, "%x %H:%M");
    std::string out = text ? text : std::to_string(seconds);
    g_free(text);
    g_date_time_unref(time);
    return out;
}

}  // namespace vyre::passkey
