#include "shell/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <cerrno>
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

Result<std::optional<std::string>> read_text_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT) return std::optional<std::string>{};
        return errno_error("Can't read", path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return errno_error("Can't read", path);
    return std::optional<std::string>{text.str()};
}

Result<void> write_file_atomic(const fs::path& path, std::string_view data, unsigned mode) {
    fs::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return errno_error("Can't write", tmp);
    ::fchmod(fd, mode);  // an older temporary file keeps its mode otherwise
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            auto err = errno_error("Can't write", tmp);
            ::close(fd);
            ::unlink(tmp.c_str());
            return err;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    bool synced = ::fsync(fd) == 0;
    bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        auto err = errno_error("Can't write", tmp);
        ::unlink(tmp.c_str());
        return err;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        auto err = errno_error("Can't replace", path);
        ::unlink(tmp.c_str());
        return err;
    }
    return {};
}

}  // namespace vyre::shell
