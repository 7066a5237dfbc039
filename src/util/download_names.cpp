/*
 * Works out where a download is stored and under what name. resolve_download_filename takes the
 * first usable name from the response header, the suggestion or a fixed default, and adds an
 * extension if there is none. fit_file_name cuts a name to a byte limit, and check_file_or_append
 * moves through next_candidate_name until it meets a name not in use. get_download_dir resolves
 * the configured folder and creates it. Names are handled as UTF-8 but limits count bytes, so cuts
 * move back to character starts. Nothing here creates the file itself.
 */
#include "util/download_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <system_error>
#include <vector>

#include "base/text.h"
#include "util/download_headers.h"

namespace vyre::download {
namespace fs = std::filesystem;
namespace {

// Control characters, and the marks that make a name read other than it is
// (bidirectional overrides, invisible joiners).
bool is_hidden(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

template <typename Pred>
std::string_view trim_start_if(std::string_view s, Pred pred) {
    // The position moves by whole characters, so pred sees code points and the cut cannot fall
    // inside one.
    size_t i = 0;
    while (i < s.size()) {
        auto [cp, len] = utf8_code_point_at(s, i);
        if (!pred(cp)) break;
        i += len;
    }
    return s.substr(i);
}

template <typename Pred>
std::string_view trim_end_if(std::string_view s, Pred pred) {
    while (!s.empty()) {
        // Continuation bytes have the form 10xxxxxx, so stepping back over them finds the lead
        // byte of the last character. An ideographic space (E3 80 80) is tested once and, if it
        // matches, removed as three bytes.
        size_t start = s.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        if (!pred(utf8_code_point_at(s, start).first)) break;
        s = s.substr(0, start);
    }
    return s;
}

std::string_view trim_dots(std::string_view s) {
    auto dot = [](char32_t c) { return c == '.'; };
    return trim_end_if(trim_start_if(s, dot), dot);
}

// A name never starts with white space or a dot (no hidden files) and never
// ends with a dot or a space.
std::string_view trim_name(std::string_view s) {
    s = trim_start_if(s, [](char32_t c) { return c == '.' || is_unicode_white_space(c); });
    return trim_end_if(s, [](char32_t c) { return c == '.' || c == ' '; });
}

// The text as valid UTF-8 without hidden characters.
std::string visible_text(std::string_view raw) {
    // Repairing the encoding first gives the code point reader below valid input. Hidden
    // characters are then dropped without a substitute, so "a", U+202E, "b" becomes "ab".
    std::string s = utf8_lossy(raw);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto [cp, len] = utf8_code_point_at(s, i);
        if (!is_hidden(cp)) out.append(s, i, len);
        i += len;
    }
    return out;
}

// The last piece between slashes and backslashes for which `usable` holds.
std::optional<std::string_view> last_usable_part(std::string_view s, bool (*usable)(std::string_view)) {
    // The pieces and the result are views into s, which must outlive them. Being a plain function
    // pointer, usable can only be a lambda without captures.
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t sep; (sep = s.find_first_of("/\\", start)) != std::string_view::npos; start = sep + 1)
        pieces.push_back(s.substr(start, sep - start));
    pieces.push_back(s.substr(start));
    // Searching from the end passes over empty tails: "a/b/" splits into "a", "b" and "", and
    // gives "b" when usable refuses empty text.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (usable(*it)) return *it;
    }
    return std::nullopt;
}

// Splits at ";" outside double quotes; inside them a backslash escapes the
// next character.
std::vector<std::string_view> split_parameters(std::string_view d) {
    std::vector<std::string_view> pieces;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        char c = d[i];
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            // The first piece is the disposition type, the rest are parameters. attachment;
            // filename="a;b.txt" gives two pieces, because the second semicolon is quoted. A quote
            // left open makes the rest of the header one piece.
            pieces.push_back(trim_unicode(d.substr(start, i - start)));
            start = i + 1;
        }
    }
    if (start <= d.size()) pieces.push_back(trim_unicode(d.substr(std::min(start, d.size()))));
    return pieces;
}

std::optional<std::string> extended_filename(std::string_view raw) {
    std::string value = unquote_header_value(raw);
    // The value has the form charset'language'encoded text. Without both apostrophes there is no
    // name; the language between them is ignored.
    size_t first = value.find('\'');
    if (first == std::string::npos) return std::nullopt;
    size_t second = value.find('\'', first + 1);
    if (second == std::string::npos) return std::nullopt;
    std::string charset = ascii_lower(trim_unicode(std::string_view(value).substr(0, first)));
    // Decoding comes before cleaning, so an encoded slash still separates: "a%2Fb.txt" ends up as
    // "b.txt".
    std::string bytes = percent_decode(std::string_view(value).substr(second + 1));
    // Any charset other than the two Latin-1 names is read as UTF-8, with bad sequences replaced.
    bool latin1 = charset == "iso-8859-1" || charset == "latin1";
    return clean_download_filename(latin1 ? latin1_to_utf8(bytes) : utf8_lossy(bytes));
}

std::optional<std::string> name_from_disposition(std::string_view d) {
    std::optional<std::string> extended, plain;
    auto pieces = split_parameters(d);
    // Starts at 1 to pass over the disposition type.
    for (size_t i = 1; i < pieces.size(); ++i) {
        size_t eq = pieces[i].find('=');
        if (eq == std::string_view::npos) continue;
        std::string name = ascii_lower(trim_unicode(pieces[i].substr(0, eq)));
        std::string_view value = pieces[i].substr(eq + 1);
        if (name == "filename*") {
            // An unusable value leaves an earlier one in place; among usable "filename*"
            // parameters the last wins. For plain "filename" it is the first usable one.
            if (auto n = extended_filename(value)) extended = std::move(n);
        } else if (name == "filename" && !plain) {
            plain = clean_download_filename(unquote_header_value(value));
        }
    }
    // The extended form wins wherever it stands in the header, as it can carry characters that the
    // plain form often only approximates.
    return extended ? extended : plain;
}

bool has_extension(std::string_view name) {
    // Outer dots are ignored, so ".profile" has no extension. "notes.my file" has none either,
    // because of the space, while "v1.2" counts as having the extension "2".
    std::string_view core = trim_dots(name);
    size_t dot = core.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= core.size()) return false;
    std::string_view ext = core.substr(dot + 1);
    return std::all_of(ext.begin(), ext.end(), [](char c) { return g_ascii_isalnum(c); });
}

Result<fs::path> user_downloads_dir() {
    if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir) return fs::path(dir);
    // GLib returns null when no download folder is configured for the user, so the fallback is
    // built from the home directory.
    const char* home = g_get_home_dir();
    if (!home || !*home) return fail("Cannot find the user's Downloads folder");
    return fs::path(home) / "Downloads";
}

Result<fs::path> user_home_dir() {
    const char* home = g_get_home_dir();
    if (!home || !*home) return fail("Cannot find the home directory");
    return fs::path(home);
}

}  // namespace

Result<fs::path> download_dir_for(std::string_view configured, const std::function<Result<fs::path>()>& downloads_dir,
                                  const std::function<Result<fs::path>()>& home_dir) {
    // The two callbacks run only when needed: downloads_dir for an empty setting, home_dir for the
    // "~" forms. With home "/home/u", "~/Music" gives "/home/u/Music", and both "~" and "~/" give
    // the home directory itself.
    if (configured.empty()) return downloads_dir();
    fs::path dir;
    if (configured == "~" || configured.starts_with("~/")) {
        auto home = home_dir();
        if (!home) return home;
        std::string_view rest = configured.size() > 2 ? configured.substr(2) : std::string_view();
        // Joining an absolute path discards the left side, so "~//data" would turn into "/data"
        // and lose the home directory.
        if (rest.starts_with('/')) return fail("Download directory after ~/ must be relative to the home directory");
        dir = rest.empty() ? *home : *home / fs::path(std::string(rest));
    } else {
        dir = fs::path(std::string(configured));
    }
    // This also covers a home directory that is not absolute, and forms such as "~name", which are
    // taken literally above. A NUL is refused because system calls would read the path only up to
    // it.
    if (dir.empty() || !dir.native().starts_with('/') || configured.find('\0') != std::string_view::npos)
        return fail("Download directory must be an absolute path or ~/path");
    return dir;
}

namespace {

// What stands where a folder of `dir` should be: a link to nothing, or a
// file. The file system reports either only as "File exists".
std::optional<std::string> obstacle_in(const fs::path& dir) {
    // Walks down from the first component and reports the first one that cannot serve as a folder.
    // None means that no such obstacle was found, and the caller falls back to the system's own
    // error.
    fs::path at;
    for (const fs::path& part : dir) {
        at /= part;
        struct stat st;
        // lstat looks at the link itself, where stat would follow it and could not tell a dangling
        // link from a missing entry.
        if (::lstat(at.c_str(), &st) != 0) return std::nullopt;  // missing: it would be made
        // The caller's message already names the full directory, so only a parent is spelled out.
        std::string what = at == dir ? "it" : at.string();
        if (S_ISLNK(st.st_mode)) {
            struct stat target;
            if (::stat(at.c_str(), &target) == 0) {
                if (S_ISDIR(target.st_mode)) continue;
                return what + " is a link to something that is not a folder";
            }
            // Saved at once, because read_symlink and the string building below may change errno.
            int error = errno;
            std::error_code unread;
            fs::path to = fs::read_symlink(at, unread);
            std::string link = what + " is a link" + (unread ? "" : " to " + to.string());
            return error == ENOENT ? link + ", which does not exist" : link + ": " + std::strerror(error);
        }
        if (!S_ISDIR(st.st_mode)) return what + " is not a folder";
    }
    return std::nullopt;
}

}  // namespace

Result<fs::path> resolve_download_dir(const std::string* configured) {
    // A null pointer means there is no configuration at all and is an error; an empty string is a
    // valid setting that selects the Downloads folder.
    if (!configured) return fail("Missing app download configuration");
    return download_dir_for(*configured, user_downloads_dir, user_home_dir);
}

Result<fs::path> get_download_dir(const std::string* configured) {
    auto dir = resolve_download_dir(configured);
    if (!dir) return dir;
    // Not ensure_dir: the download folder is a normal user folder (mode from
    // the umask), and the error names the folder once.
    std::error_code error;
    fs::create_directories(*dir, error);
    // The short circuit preserves the creation error, which is_directory would overwrite. If
    // creation reported nothing but the path is still no folder, error can be clear, hence the
    // last fallback text.
    if (error || !fs::is_directory(*dir, error)) {
        auto cause = obstacle_in(*dir);
        return fail("Cannot create download directory " + dir->string() + ": " +
                    (cause ? *cause : error ? error.message() : "not a directory"));
    }
    return dir;
}

std::string unquote_header_value(std::string_view value) {
    std::string_view v = trim_unicode(value);
    // Text without a quote at both ends, a single quote character included, is returned trimmed
    // but with its backslashes untouched.
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') return std::string(v);
    std::string_view inner = v.substr(1, v.size() - 2);
    std::string out;
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\\') {
            out.push_back(inner[i]);
        } else if (i + 1 == inner.size()) {
            break;  // a lone backslash at the end is dropped
        } else if (inner[i + 1] == '"' || inner[i + 1] == '\\') {
            // Steps over the escaped character too, so in \\" the second backslash does not go on
            // to escape the quote.
            out.push_back(inner[++i]);
        } else {
            // A backslash before any other character is kept as text, so the name cleaning can
            // still treat it as a path separator.
            out.push_back('\\');
        }
    }
    return out;
}

std::optional<std::string> clean_download_filename(std::string_view raw) {
    std::string text = visible_text(raw);
    // Pieces made only of dots and white space are passed over, so "a/.." gives "a". None at the
    // end tells the caller to try its next source for a name, whereas sanitize_download_filename
    // falls back to "download".
    auto piece = last_usable_part(text, [](std::string_view p) { return !trim_dots(trim_unicode(p)).empty(); });
    if (!piece) return std::nullopt;
    std::string name(trim_name(*piece));
    if (name.empty()) return std::nullopt;
    for (char& c : name) {
        if (std::string_view("<>:\"|?*").find(c) != std::string_view::npos) c = '_';
    }
    // Each replacement shortens the name by one, so the loop ends. "a...b" becomes "a..b" and then
    // "a.b".
    for (size_t at; (at = name.find("..")) != std::string::npos;) name.replace(at, 2, ".");
    name = std::string(trim_name(name));
    // A name that was a single replaced character, such as "?", says nothing and counts as no
    // name.
    if (name.empty() || name == "_") return std::nullopt;
    std::string safe = sanitize_download_filename(name);
    // Here "download" may be the fallback of the sanitiser. It is accepted only when the name
    // really was that word.
    if (safe == "download" && ascii_lower(name) != "download") return std::nullopt;
    return safe;
}

std::string sanitize_download_filename(std::string_view raw) {
    std::string text = visible_text(raw);
    auto piece = last_usable_part(text, [](std::string_view p) { return !trim_unicode(p).empty(); });
    if (!piece) return "download";
    // The end loses white space only; dots there stay, unlike in trim_name. A piece such as ".."
    // is used up by the start trim and ends in the fallback below.
    std::string_view name = trim_end_if(trim_start_if(*piece, [](char32_t c) { return c == '.' || is_unicode_white_space(c); }),
                                        is_unicode_white_space);
    if (name.empty()) return "download";
    return std::string(name);
}

std::optional<std::string_view> extension_for_content_type(std::string_view content_type) {
    struct Entry {
        std::string_view type, extension;
    };
    // Keys must be in lower case, because the lookup compares them with a lowered type. The
    // extensions are views of literals, so a result stays valid after the call.
    static constexpr Entry kTable[] = {
        {"application/pdf", "pdf"},
        {"application/zip", "zip"},
        {"application/x-zip-compressed", "zip"},
        {"application/gzip", "gz"},
        {"application/x-gzip", "gz"},
        {"application/x-tar", "tar"},
        {"application/x-7z-compressed", "7z"},
        {"application/vnd.rar", "rar"},
        {"application/x-rar-compressed", "rar"},
        {"text/csv", "csv"},
        {"application/csv", "csv"},
        {"application/json", "json"},
        {"text/json", "json"},
        {"text/plain", "txt"},
        {"text/markdown", "md"},
        {"text/html", "html"},
        {"application/xml", "xml"},
        {"text/xml", "xml"},
        {"application/rtf", "rtf"},
        {"text/rtf", "rtf"},
        {"application/epub+zip", "epub"},
        {"application/msword", "doc"},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
        {"application/vnd.ms-excel", "xls"},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
        {"application/vnd.ms-powerpoint", "ppt"},
        {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx"},
        {"image/jpeg", "jpg"},
        {"image/jpg", "jpg"},
        {"image/png", "png"},
        {"image/webp", "webp"},
        {"image/gif", "gif"},
        {"image/svg+xml", "svg"},
        {"image/bmp", "bmp"},
        {"image/avif", "avif"},
        {"image/tiff", "tiff"},
        {"image/x-icon", "ico"},
        {"image/vnd.microsoft.icon", "ico"},
        {"video/mp4", "mp4"},
        {"video/webm", "webm"},
        {"video/quicktime", "mov"},
        {"video/x-matroska", "mkv"},
        {"audio/mpeg", "mp3"},
        {"audio/mp3", "mp3"},
        {"audio/wav", "wav"},
        {"audio/x-wav", "wav"},
        {"audio/ogg", "ogg"},
        {"audio/flac", "flac"},
        {"audio/aac", "aac"},
        {"audio/mp4", "m4a"},
        {"audio/x-m4a", "m4a"},
        {"application/wasm", "wasm"},
    };
    // Parameters are cut off first: "Text/HTML; charset=utf-8" is looked up as "text/html".
    // Without a semicolon, find gives npos and substr takes the whole text.
    std::string type = ascii_lower(trim_unicode(content_type.substr(0, content_type.find(';'))));
    for (const Entry& e : kTable) {
        if (e.type == type) return e.extension;
    }
    return std::nullopt;
}

std::string resolve_download_filename(std::string_view suggested, const std::optional<std::string>& disposition,
                                      const std::optional<std::string>& content_type) {
    std::optional<std::string> name;
    if (disposition) name = name_from_disposition(utf8_lossy(*disposition));
    if (!name) name = clean_download_filename(suggested);
    if (!name) name = "download";
    // The content type only fills a gap and does not replace an extension: "report" with
    // application/pdf becomes "report.pdf", but "report.txt" stays as it is.
    if (!has_extension(*name) && content_type) {
        if (auto ext = extension_for_content_type(*content_type)) *name += "." + std::string(*ext);
    }
    return sanitize_download_filename(*name);
}

std::size_t file_name_limit(const fs::path& dir) {
    long limit = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 both on failure and when there is no fixed limit; 255 bytes stand in for
    // either case.
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

namespace {

// Where the extension that starts at `dot` begins once ".tar" before it
// counts as part of it ("pkg.tar.gz"): both the length rule and the free-name
// rule keep such a pair together.
std::size_t compound_extension_start(std::string_view name, std::size_t dot) {
    std::string_view before = name.substr(0, dot);
    // For "pkg.tar.gz" the last dot is at 7 and the result is 3. More than four bytes are required
    // so that something remains before ".tar"; in ".tar.gz" only ".gz" counts.
    return before.size() > 4 && ascii_iequals(before.substr(before.size() - 4), ".tar") ? dot - 4 : dot;
}

}  // namespace

std::string fit_file_name(std::string_view name, std::size_t max_bytes) {
    if (name.size() <= max_bytes) return std::string(name);
    // Longer "extensions" are more likely part of the title than a type.
    constexpr std::size_t kLongestExtension = 16;
    std::string_view extension;
    size_t dot = name.rfind('.');
    auto alphanumeric = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return g_ascii_isalnum(c); });
    };
    if (dot != std::string_view::npos && dot > 0 && alphanumeric(name.substr(dot + 1))) {
        extension = name.substr(compound_extension_start(name, dot));
        // Both tests count the dot. An extension that fails either one becomes part of the stem
        // and is cut with it. The second test also leaves at least half the limit for the stem, so
        // the subtraction below cannot wrap.
        if (extension.size() > kLongestExtension || extension.size() * 2 > max_bytes) extension = {};
    }
    std::string_view stem = name.substr(0, name.size() - extension.size());
    size_t room = max_bytes - extension.size();
    // With a limit of 10, "abcdefgh.txt" keeps ".txt", has room for 6 bytes and becomes
    // "abcdef.txt".
    size_t cut = std::min(room, stem.size());
    // Back to the start of the character the limit falls in.
    while (cut > 0 && cut < stem.size() && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    // The cut can land just after a space or dot, which would otherwise stand right before the
    // extension.
    stem = trim_end_if(stem.substr(0, cut), [](char32_t c) { return c == '.' || is_unicode_white_space(c); });
    // Nothing is left when the kept part was only dots and white space; the replacement name has
    // to meet the same limit.
    if (stem.empty()) return fit_file_name("download" + std::string(extension), max_bytes);
    return std::string(stem) + std::string(extension);
}

std::optional<fs::path> next_candidate_name(const fs::path& path, std::size_t max_bytes) {
    // Made valid first, so that the byte cut further down can rely on finding character starts.
    std::string name = utf8_lossy(path.filename().native());
    std::string stem = name;
    std::string extension;
    if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0 && name != "..") {
        // Moving the split keeps the counter ahead of the whole pair: "pkg.tar.gz" becomes
        // "pkg-1.tar.gz".
        dot = compound_extension_start(name, dot);
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    std::string base = stem;
    std::string counter_text = "-1";
    size_t dash = stem.rfind('-');
    auto counter = dash == std::string::npos ? std::nullopt : parse_decimal_u32(std::string_view(stem).substr(dash + 1));
    // A number after the last dash is taken as a counter whatever it meant: "a-1.txt" gives
    // "a-2.txt" and "report-2024.pdf" gives "report-2025.pdf". At the largest 32-bit value there
    // is no next name.
    if (counter) {
        if (*counter == UINT32_MAX) return std::nullopt;
        base = stem.substr(0, dash);
        counter_text = "-" + std::to_string(*counter + 1);
    }
    std::string suffix = counter_text + extension;
    if (base.size() + suffix.size() > max_bytes) {
        // Room for the counter comes out of the name before it, never out
        // of the extension or the counter.
        if (suffix.size() >= max_bytes) return std::nullopt;
        // With a limit of 10, "abcdef.txt" needs the suffix "-1.txt" of 6 bytes, so the base is
        // cut to 4 and the result is "abcd-1.txt". The cut is below the base's size here, so
        // reading base[cut] is in range.
        size_t cut = max_bytes - suffix.size();
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
        base.resize(cut);
    }
    return path.parent_path() / (base + suffix);
}

fs::path check_file_or_append(const fs::path& path) {
    fs::path candidate = path;
    // A bare file name has an empty parent, so the limit is asked of the current directory.
    const std::size_t limit = file_name_limit(path.has_parent_path() ? path.parent_path() : fs::path("."));
    struct stat st;
    // lstat makes a dangling link count as taken, where stat would report its name as free.
    while (::lstat(candidate.c_str(), &st) == 0) {
        auto next = next_candidate_name(candidate, limit);
        // With no further name to form, the last candidate is returned although it exists.
        if (!next) break;
        candidate = std::move(*next);
    }
    return candidate;
}

}  // namespace vyre::download
