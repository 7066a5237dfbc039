// The toasts that report a download, in English or Chinese.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vyre::download {

enum class DownloadMessage { Start, Saved, SavedReveal, Failed, SaveFailed };

// The page's language tag decides when given; otherwise the first of LANG,
// LC_ALL, LC_MESSAGES and LANGUAGE that is set (empty counts). Chinese for a
// text starting with "zh" or holding "CN", "TW" or "HK". `env` gives none
// for a variable that is unset or not valid UTF-8.
bool prefers_chinese(const std::optional<std::string>& tag,
                     const std::function<std::optional<std::string>(const char*)>& env);

std::string_view download_message(DownloadMessage message, bool chinese);

// The message in the language chosen from `tag` and the process environment.
std::string get_download_message_with_lang(DownloadMessage message, const std::optional<std::string>& tag);

// Page scripts that show a toast through the page's vyreToast, when the page
// has it; the texts go in as JSON literals.
std::string toast_script(std::string_view message);
std::string reveal_toast_script(std::string_view message);

}  // namespace vyre::download
