#include "util/download_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "base/log.h"
#include "util/download_names.h"

namespace vyre::download {

namespace fs = std::filesystem;

namespace {

fs::path random_hidden_name(const fs::path& dir) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char name[48];
    std::snprintf(name, sizeof name, ".vyre-%016llx.part", static_cast<unsigned long long>(random()));
    return dir / name;
}

}  // namespace

fs::path partial_path(const fs::path& dir) {
    fs::path path = random_hidden_name(dir);
    struct stat st;
    while (::lstat(path.c_str(), &st) == 0) path = random_hidden_name(dir);
    return path;
}

Result<std::pair<int, fs::path>> create_partial(const fs::path& dir) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path path = random_hidden_name(dir);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return std::pair{fd, path};
        if (errno != EEXIST) return fail(std::strerror(errno));
    }
    return fail("no free temporary name");
}

Result<fs::path> move_to_free_name(const fs::path& from, const fs::path& wanted) {
    fs::path target = check_file_or_append(wanted);
    for (int attempt = 0; attempt < 100; ++attempt) {
        int moved = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // No no-replace rename on this file system: a hard link fails the
            // same way on a taken name.
            moved = ::link(from.c_str(), target.c_str());
            if (moved == 0) ::unlink(from.c_str());
        }
        if (moved == 0) return target;
        if (errno != EEXIST) return fail(std::strerror(errno));
        target = check_file_or_append(target);
    }
    return fail("no free download filename");
}

void remove_partial(const fs::path& path) {
    // A download that failed before its file was made has nothing to remove,
    // and on a read-only file system even that removal fails.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return;
    std::error_code error;
    if (!fs::remove(path, error) && error)
        log("Failed to remove partial download " + path.string() + ": " + error.message());
}

bool is_partial_name(std::string_view name) {
    constexpr std::string_view prefix = ".vyre-", suffix = ".part", engine_suffix = ".wkdownload";
    // The web engine writes beside the file it was given, under this name.
    if (name.ends_with(engine_suffix)) name.remove_suffix(engine_suffix.size());
    if (name.size() != prefix.size() + 16 + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    std::string_view digits = name.substr(prefix.size(), 16);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::size_t remove_stale_partials(const fs::path& dir, std::chrono::system_clock::time_point now,
                                  std::chrono::hours age) {
    std::size_t removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (!is_partial_name(path.filename().native())) continue;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        auto written = std::chrono::system_clock::from_time_t(st.st_mtime);
        if (now - written <= age) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
        else log("Failed to remove partial download " + path.string() + ": " + std::strerror(errno));
    }
    return removed;
}

}  // namespace vyre::download
