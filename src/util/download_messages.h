// The toasts that report a download, in English or Chinese.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vyre::download {

enum class DownloadMessage { Start, Saved, SavedReveal, Failed, SaveFailed };

std::string_view download_message(DownloadMessage message, bool chinese);

// The message in the language chosen from `tag` and the process environment
// (prefers_chinese).
std::string get_download_message_with_lang(DownloadMessage message, const std::optional<std::string>& tag);

// Page scripts that show a toast through the page's vyreToast, when the page
// has it; the texts go in as JSON literals.
std::string toast_script(std::string_view message);
std::string reveal_toast_script(std::string_view message);

}  // namespace vyre::download
