// What the download runners hand the download engine: a page that shows
// nothing, settings for a folder of their own over a direct connection, and
// the main loop, run while the downloads end.
#pragma once

#include <glib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "util/download_file.h"
#include "util/http_client.h"

namespace vyre::bench {

class QuietPage : public download::DownloadPage {
public:
    std::optional<Url> current_address() override { return std::nullopt; }
    std::optional<std::string> cookie_header(const Url&) override { return std::nullopt; }
    void run_script(const std::string&) override {}
    void remember_download(const std::filesystem::path&) override {}
};

// Direct, whatever proxy the environment names: the server is on loopback.
inline download::DownloadSettings direct_settings(const std::filesystem::path& dir) {
    download::DownloadSettings settings;
    settings.download_dir = dir.string();
    settings.client = std::make_shared<download::HttpClient>(download::ProxyPolicy{});
    return settings;
}

template <typename F>
void run_main_loop_until(F done) {
    while (!done())
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace vyre::bench
