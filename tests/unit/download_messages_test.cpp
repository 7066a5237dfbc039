// Download toasts: the texts, their language from the environment, and the
// page scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "util/download_messages.h"

namespace vyre::download {
namespace {

using std::nullopt;
using std::optional;
using std::string;

// The real environment: a value that is not UTF-8 is passed over.
TEST(DownloadLanguage, ProcessEnvironment) {
    const char* names[] = {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"};
    // Remembers unset variables as nullopt, apart from empty ones. The value is copied into a
    // string before unsetenv, since the pointer from getenv need not stay valid after the
    // environment changes.
    std::map<string, optional<string>> saved;
    for (const char* n : names) {
        const char* v = std::getenv(n);
        saved[n] = v ? optional<string>(v) : nullopt;
        ::unsetenv(n);
    }
    ::setenv("LANG", "\xFF\xFE", 1);
    ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
    // LANG holds invalid UTF-8 and is skipped, so the Chinese LC_ALL decides. An explicit
    // language, as in the next check, overrides the environment. These are EXPECT checks because a
    // failing ASSERT would return before the loop below restores the variables.
    EXPECT_EQ(get_download_message_with_lang(DownloadMessage::Failed, nullopt), "下载失败~");
    EXPECT_EQ(get_download_message_with_lang(DownloadMessage::Failed, "en"), "Download failed~");
    for (const auto& [n, v] : saved) {
        if (v) ::setenv(n.c_str(), v->c_str(), 1);
        else ::unsetenv(n.c_str());
    }
}

// The flag selects Chinese when true.
TEST(DownloadMessageText, BothLanguages) {
    struct Case {
        DownloadMessage message;
        const char *english, *chinese;
    };
    const std::vector<Case> cases{
        {DownloadMessage::Start, "Start downloading~", "开始下载中~"},
        {DownloadMessage::Saved, "Download successful, saved to download directory~", "下载成功，已保存到下载目录~"},
        {DownloadMessage::SavedReveal, "Download successful, click to show in folder~", "下载成功，点击在文件夹中显示~"},
        {DownloadMessage::Failed, "Download failed~", "下载失败~"},
        {DownloadMessage::SaveFailed, "Cannot save to the download directory~", "无法保存到下载目录~"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(download_message(c.message, false), c.english);
        EXPECT_EQ(download_message(c.message, true), c.chinese);
    }
}

TEST(DownloadToastScript, Table) {
    // The script does nothing on a page that does not define vyreToast as a function.
    const string guard = "if (typeof window.vyreToast === 'function') ";
    struct Case {
        string message, plain, reveal;
    };
    // The message must stay inside one string literal whatever it contains: quotes and backslashes
    // get a backslash, a line break becomes \n, and an invalid byte becomes U+FFFD. In the third
    // row the leading quote would otherwise end the literal and the rest would run as code. The
    // reveal form differs only by its second argument.
    const std::vector<Case> cases{
        {"Start downloading~", guard + "vyreToast(\"Start downloading~\");",
         guard + "vyreToast(\"Start downloading~\", \"reveal_download\");"},
        {"下载失败~", guard + "vyreToast(\"下载失败~\");", guard + "vyreToast(\"下载失败~\", \"reveal_download\");"},
        {"\"); alert(1); (\"\\\n", guard + "vyreToast(\"\\\"); alert(1); (\\\"\\\\\\n\");",
         guard + "vyreToast(\"\\\"); alert(1); (\\\"\\\\\\n\", \"reveal_download\");"},
        {"bad \xFF byte", guard + "vyreToast(\"bad \uFFFD byte\");",
         guard + "vyreToast(\"bad \uFFFD byte\", \"reveal_download\");"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toast_script(c.message), c.plain);
        EXPECT_EQ(reveal_toast_script(c.message), c.reveal);
    }
}

}  // namespace
}  // namespace vyre::download
