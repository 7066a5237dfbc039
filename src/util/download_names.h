// Where downloads go and what they are called: the download directory, the
// file name chosen from the response and the page, and the next free name.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vyre::download {

// The download directory for the configured `download_dir` text: empty means
// the user's Downloads folder, "~" or "~/rest" is under home, anything else
// must be absolute. Nothing is created.
Result<std::filesystem::path> download_dir_for(std::string_view configured,
                                               const std::function<Result<std::filesystem::path>()>& downloads_dir,
                                               const std::function<Result<std::filesystem::path>()>& home_dir);

// The same over the XDG folders. `configured` is null when there is no
// application state yet.
Result<std::filesystem::path> resolve_download_dir(const std::string* configured);
// As above, then created with its parents.
Result<std::filesystem::path> get_download_dir(const std::string* configured);

// The file name for a download: from Content-Disposition (filename* before
// filename), else the page's suggestion, else "download"; a name without an
// extension gets the one its content type implies. Never empty.
std::string resolve_download_filename(std::string_view suggested, const std::optional<std::string>& disposition,
                                      const std::optional<std::string>& content_type);

// A header parameter's value: trimmed, and unquoted with \" and \\ resolved.
std::string unquote_header_value(std::string_view value);

// A name that is safe to create inside the download directory, or none when
// nothing usable is left.
std::optional<std::string> clean_download_filename(std::string_view name);

// The last-resort rule: the last path part, with no hidden characters and
// no leading dot; "download" when nothing is left. Never empty.
std::string sanitize_download_filename(std::string_view name);

// "pdf" for "Application/PDF; charset=UTF-8"; none for a type not known.
std::optional<std::string_view> extension_for_content_type(std::string_view content_type);

// The longest file name, in bytes, that the file system of `dir` takes;
// 255 when it does not say.
std::size_t file_name_limit(const std::filesystem::path& dir);

// `name` cut to at most `max_bytes` bytes on a character boundary, its
// extension (a short one, ".tar.gz" counting as one) kept: a name the folder
// cannot hold would otherwise fail only after the whole transfer.
std::string fit_file_name(std::string_view name, std::size_t max_bytes);

// The next name to try after `path` was taken: report.pdf -> report-1.pdf,
// report-7.pdf -> report-8.pdf, pkg.tar.gz -> pkg-1.tar.gz; the name before the counter is cut so that
// the whole stays within `max_bytes`. None when the counter is at its end.
std::optional<std::filesystem::path> next_candidate_name(const std::filesystem::path& path,
                                                         std::size_t max_bytes = 255);

// `path` or the first following candidate at which nothing exists (a
// dangling symlink counts as something), within the folder's name limit.
// Only a check: the caller still creates the file exclusively.
std::filesystem::path check_file_or_append(const std::filesystem::path& path);

}  // namespace vyre::download
