#include "util/download_messages.h"

#include <nlohmann/json.hpp>

#include "base/languages.h"

namespace vyre::download {
namespace {

std::string js_string(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string call_toast(const std::string& arguments) {
    return "if (typeof window.vyreToast === 'function') vyreToast(" + arguments + ");";
}

}  // namespace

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
    return std::string(download_message(message, prefers_chinese(tag)));
}

std::string toast_script(std::string_view message) { return call_toast(js_string(message)); }

std::string reveal_toast_script(std::string_view message) {
    return call_toast(js_string(message) + ", " + js_string("reveal_download"));
}

}  // namespace vyre::download
