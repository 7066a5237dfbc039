#include "shell/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vyre::shell {
namespace fs = std::filesystem;

namespace {

Error errno_error(std::string_view what, const fs::path& path) {
    return fail(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

fs::path user_data_dir() { return fs::path(g_get_user_data_dir()); }

Result<void> ensure_dir(const fs::path& dir, unsigned mode) {
    if (dir.empty()) return {};
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return {};
    if (auto parent = dir.parent_path(); !parent.empty() && parent != dir) {
        if (auto r = ensure_dir(parent, mode); !r) return r;
    }
    if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) return errno_error("Can't create dir", dir);
    return {};
}

Result<std::optional<std::string>> read_text_file(const fs::path& path, std::size_t max_bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT) return std::optional<std::string>{};
        return errno_error("Can't read", path);
    }
    if (max_bytes != SIZE_MAX) {
        std::error_code ec;
        auto size = fs::file_size(path, ec);
        if (!ec && size > max_bytes)
            return fail("Can't read " + path.string() + ": " + std::to_string(size) + " bytes, more than " +
                        std::to_string(max_bytes));
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return errno_error("Can't read", path);
    return std::optional<std::string>{text.str()};
}

Result<void> ensure_private_dir(const fs::path& dir) {
    if (auto made = ensure_dir(dir, 0700); !made) return made;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return errno_error("Can't read", dir);
    // An older folder may have been made readable by others.
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), st.st_mode & 0700) != 0)
        return errno_error("Can't protect", dir);
    return {};
}

namespace {

// The temporary files of writes that never finished (the program was killed
// in one) are removed by a later write of the same file. Only old ones: a
// young one may be another running copy's write in progress.
void remove_unfinished_writes(const fs::path& path) {
    const std::string prefix = "." + path.filename().string() + ".";
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code time_ec;
        auto written = entry.last_write_time(time_ec);
        if (!time_ec && written < old && entry.is_regular_file(time_ec)) fs::remove(entry.path(), time_ec);
    }
}

}  // namespace

Result<void> write_file_atomic(const fs::path& path, std::string_view data, unsigned mode) {
    // A new file of a name nobody can guess or plant a link at: made here,
    // owner-only, and never opened through a link.
    std::string name = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return errno_error("Can't write", path);
    const fs::path tmp = name;
    auto give_up = [&](std::string_view what, const fs::path& about) {
        auto err = errno_error(what, about);
        ::close(fd);
        ::unlink(tmp.c_str());
        return err;
    };
    if (::fchmod(fd, mode) != 0) return give_up("Can't write", tmp);
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return give_up("Can't write", tmp);
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return give_up("Can't write", tmp);
    if (::close(fd) != 0) {
        auto err = errno_error("Can't write", tmp);
        ::unlink(tmp.c_str());
        return err;
    }
    // Before the new text shows: whoever sees it sees the old leftovers gone.
    remove_unfinished_writes(path);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        auto err = errno_error("Can't replace", path);
        ::unlink(tmp.c_str());
        return err;
    }
    return {};
}

}  // namespace vyre::shell
