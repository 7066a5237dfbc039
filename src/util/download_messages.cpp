/*
 * Looks up a download message in one of two languages and wraps message text in a script that
 * calls the page's toast function. The script builders take finished text, so the caller picks the
 * message first and passes it on.
 */
#include "util/download_messages.h"

#include <nlohmann/json.hpp>

#include "base/languages.h"
#include "base/ui_texts.h"

namespace vyre::download {
namespace {

std::string js_string(std::string_view text) {
    // Serialising as JSON adds the quotes and escapes, so quotes or newlines in the text cannot
    // end the literal. The replace handler turns invalid UTF-8 into U+FFFD where dump would
    // otherwise throw.
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string call_toast(const std::string& arguments) {
    return "if (typeof window.vyreToast === 'function') vyreToast(" + arguments + ");";
}

}  // namespace

std::string_view download_message(DownloadMessage message, bool chinese) {
    const UiLanguage language = chinese ? UiLanguage::SimplifiedChinese : UiLanguage::English;
    switch (message) {
    case DownloadMessage::Start: return ui_text(TextId::DownloadStart, language);
    case DownloadMessage::Saved: return ui_text(TextId::DownloadSaved, language);
    case DownloadMessage::SavedReveal: return ui_text(TextId::DownloadSavedReveal, language);
    case DownloadMessage::Failed: return ui_text(TextId::DownloadFailed, language);
    case DownloadMessage::SaveFailed: return ui_text(TextId::DownloadSaveFailed, language);
    }
    // Reached only with a value outside the enumerators.
    return {};
}

std::string get_download_message_with_lang(DownloadMessage message, const std::optional<std::string>& tag) {
    return std::string(download_message(message, prefers_chinese(tag)));
}

std::string toast_script(std::string_view message) { return call_toast(js_string(message)); }

std::string reveal_toast_script(std::string_view message) {
    return call_toast(js_string(message) + ", " + js_string("reveal_download"));
}

}  // namespace vyre::download
