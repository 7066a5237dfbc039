/*
 * Serves the files of one folder as assets: a request path is first resolved to a file under the
 * root, then that file is read whole and typed by its name. A path that does not resolve, a file
 * that does not open and a failed read all end in nullopt.
 */
#include "app/window/local_site.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "base/served_files.h"

namespace vyre::window {
namespace fs = std::filesystem;

namespace {

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text; otherwise "%" replaced by "%25" would be found
    // again without end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::string local_page_path(std::string_view url) {
    // The percent sign goes first, or the later escapes would be escaped again: "a#b" would end as
    // "a%2523b" instead of "a%23b".
    return replace_all(replace_all(replace_all(std::string(url), "%", "%25"), "#", "%23"), "?", "%3F");
}

LocalSite LocalSite::at(const fs::path& folder) {
    std::error_code ec;
    fs::path canonical = fs::canonical(folder, ec);
    return LocalSite(ec ? folder : canonical);
}

std::optional<fs::path> LocalSite::resolve(std::string_view request_path) const {
    auto file = resolve_served_file(root_, request_path);
    if (!file) return std::nullopt;
    return *file;
}

std::optional<shell::Asset> LocalSite::get(std::string_view request_path) const {
    auto file = resolve(request_path);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    shell::Asset asset{std::string(std::istreambuf_iterator<char>(in), {}), std::string(mime_type_for(*file))};
    if (in.bad()) return std::nullopt;
    return asset;
}

}  // namespace vyre::window
