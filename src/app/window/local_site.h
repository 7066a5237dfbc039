// The pages shipped with the app: a folder whose files the app scheme
// serves to windows whose url_type is "local".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app_pages.h"

namespace vyre::window {

// "%" then "#" then "?" escaped: a local-site page path from a configured url.
std::string local_page_path(std::string_view url);

class LocalSite : public shell::AssetSource {
public:
    explicit LocalSite(std::filesystem::path root) : root_(std::move(root)) {}

    // The folder of the configuration, made canonical where it can be.
    static LocalSite at(const std::filesystem::path& folder);

    const std::filesystem::path& root() const { return root_; }
    // The file a request path names inside the folder (base/served_files.h).
    std::optional<std::filesystem::path> resolve(std::string_view request_path) const;
    // Its whole content, typed by its name; none when refused or unreadable.
    std::optional<shell::Asset> get(std::string_view request_path) const override;

private:
    std::filesystem::path root_;
};

}  // namespace vyre::window
