/*
 * Maps a request address to a file under a folder, and a file name to its MIME type.
 * served_relative_path works on text alone: it cuts the query, decodes once and rebuilds the path
 * from its components. resolve_served_file then asks the file system for the real locations of
 * folder and file and compares them, since a symbolic link can lead out of the folder without any
 * ".." in the text.
 */
#include "base/served_files.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "base/text.h"

namespace vyre {
namespace fs = std::filesystem;

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One decoding pass: "%252e" stays "%2e", a name and not a "..".
std::optional<std::string> percent_decode_once(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape cut short fails the whole path: "%4" is refused, while percent_decode in
        // text.cpp would leave it as it is.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Compares whole components, so /srv/site2/a is not inside /srv/site though the text begins alike.
// The folder itself does not count as inside.
bool lies_within(const fs::path& root, const fs::path& file) {
    auto r = root.begin(), f = file.begin();
    for (; r != root.end(); ++r, ++f) {
        if (r->empty()) continue;  // the empty name a trailing "/" leaves
        if (f == file.end() || *r != *f) return false;
    }
    return f != file.end();
}

}  // namespace

std::optional<std::string> served_relative_path(std::string_view url_path) {
    // Cut before decoding, so an escaped "?" stays in the name: "/a%3Fb?x=1" gives "a?b".
    if (auto cut = url_path.find_first_of("?#"); cut != std::string_view::npos) url_path = url_path.substr(0, cut);
    auto decoded = percent_decode_once(url_path);
    if (!decoded || decoded->find('\0') != std::string::npos) return std::nullopt;
    std::string_view rest = *decoded;
    // Leading separators of either kind name the folder itself.
    rest.remove_prefix(std::min(rest.find_first_not_of("/\\"), rest.size()));
    std::string relative;
    while (!rest.empty()) {
        std::string_view part = rest.substr(0, rest.find('/'));
        rest.remove_prefix(std::min(part.size() + 1, rest.size()));
        // Checked after decoding, so "%2e%2e" is caught too, and "a/../b" is refused although it
        // would stay inside.
        if (part == "..") return std::nullopt;
        if (part.empty() || part == ".") continue;
        if (!relative.empty()) relative += '/';
        relative += part;
    }
    return relative;
}

Result<fs::path> resolve_served_file(const fs::path& root, std::string_view url_path) {
    auto relative = served_relative_path(url_path);
    if (!relative) return fail("a bad escape, a NUL or a \"..\" in the path");
    if (relative->empty()) return fail("no file named");
    fs::path wanted(*relative);

    std::error_code ec;
    fs::path real_root = fs::canonical(root, ec);
    if (ec) return fail("the folder cannot be read: " + ec.message());
    // `wanted` must be relative, because joining an absolute path would replace the root;
    // served_relative_path has dropped the leading separators. canonical also fails on a missing
    // file.
    fs::path real_file = fs::canonical(real_root / wanted, ec);
    if (ec) return fail("no such file");
    if (!lies_within(real_root, real_file)) return fail("a file outside the folder");
    if (!fs::is_regular_file(real_file, ec)) return fail("not a file");
    return real_file;
}

std::string_view mime_type_for(const fs::path& file) {
    // The count must match the rows: a larger one would leave an empty pair at the end, which
    // matches a file without an extension and returns an empty type.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 28> kTypes{{
        {".html", "text/html"},
        {".htm", "text/html"},
        {".xhtml", "application/xhtml+xml"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".txt", "text/plain"},
        {".xml", "application/xml"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".avif", "image/avif"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".wasm", "application/wasm"},
        {".mp3", "audio/mpeg"},
        {".ogg", "audio/ogg"},
        {".wav", "audio/wav"},
        {".mp4", "video/mp4"},
        {".webm", "video/webm"},
    }};
    // Only the last extension counts, in any case: "A.PNG" gives image/png. A file named just
    // ".html" has no extension to std::filesystem.
    std::string extension = ascii_lower(file.extension().string());
    auto found = std::find_if(kTypes.begin(), kTypes.end(), [&](const auto& t) { return t.first == extension; });
    return found == kTypes.end() ? std::string_view("application/octet-stream") : found->second;
}

}  // namespace vyre
