#include "app/passkey/passkey_texts.h"

#include <glib.h>

#include <algorithm>
#include <functional>
#include <map>

#include "base/ui_texts.h"

namespace vyre::passkey {

DialogText exclusion_notice(std::string_view rp_id, UiLanguage language) {
    return {ui_text(TextId::PasskeyExists, language, {rp_id}), "", {std::string(ui_text(TextId::Ok, language))}};
}

DialogText no_passkey_notice(std::string_view rp_id, UiLanguage language) {
    return {ui_text(TextId::NoPasskey, language, {rp_id}), std::string(ui_text(TextId::NoPasskeyDetail, language)),
            {std::string(ui_text(TextId::Ok, language))}};
}

namespace {
std::vector<std::string> continue_or_cancel(UiLanguage language) {
    return {std::string(ui_text(TextId::Continue, language)), std::string(ui_text(TextId::Cancel, language))};
}
}  // namespace

DialogText account_picker(std::string_view rp_id, UiLanguage language) {
    return {ui_text(TextId::PasskeySignIn, language, {rp_id}), "", continue_or_cancel(language)};
}

std::string prompt_reason(bool creating, std::string_view rp_id, UiLanguage language) {
    return ui_text(creating ? TextId::PasskeySaveReason : TextId::PasskeySignInReason, language, {rp_id});
}

DialogText consent(std::string_view product, std::string_view reason, std::string_view account,
                   UiLanguage language) {
    return {ui_text(TextId::PasskeyConsent, language, {product, reason}), std::string(account),
            continue_or_cancel(language)};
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
