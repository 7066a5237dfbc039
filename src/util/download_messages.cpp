#include "util/download_messages.h"

#include <glib.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

namespace vyre::download {
namespace {

bool chinese_text(std::string_view s) {
    return s.starts_with("zh") || s.find("CN") != std::string_view::npos || s.find("TW") != std::string_view::npos ||
           s.find("HK") != std::string_view::npos;
}

std::optional<std::string> process_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !g_utf8_validate(value, -1, nullptr)) return std::nullopt;
    return std::string(value);
}

std::string js_string(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string call_toast(const std::string& arguments) {
    return "if (typeof window.vyreToast === 'function') vyreToast(" + arguments + ");";
}

}  // namespace

bool prefers_chinese(const std::optional<std::string>& tag,
                     const std::function<std::optional<std::string>(const char*)>& env) {
    if (tag) return chinese_text(*tag);
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        if (auto value = env(name)) return chinese_text(*value);
    }
    return false;
}

std::string_view download_message(DownloadMessage message, bool chinese) {
    switch (message) {
    case DownloadMessage::Start:
        return chinese ? "开始下载中~" : "Start downloading~";
    case DownloadMessage::Saved:
        return chinese ? "下载成功，已保存到下载目录~" : "Download successful, saved to download directory~";
    case DownloadMessage::SavedReveal:
        return chinese ? "下载成功，点击在文件夹中显示~" : "Download successful, click to show in folder~";
    case DownloadMessage::Failed:
        return chinese ? "下载失败~" : "Download failed~";
    case DownloadMessage::SaveFailed:
        return chinese ? "无法保存到下载目录~" : "Cannot save to the download directory~";
    }
    return {};
}

std::string get_download_message_with_lang(DownloadMessage message, const std::optional<std::string>& tag) {
    return std::string(download_message(message, prefers_chinese(tag, process_env)));
}

std::string toast_script(std::string_view message) { return call_toast(js_string(message)); }

std::string reveal_toast_script(std::string_view message) {
    return call_toast(js_string(message) + ", " + js_string("reveal_download"));
}

}  // namespace vyre::download
