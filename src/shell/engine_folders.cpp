/*
 * Tries numbered folders in order and keeps the first whose lock file it can lock, so copies
 * running at once get separate data; the cache folder takes the same number and needs no lock of
 * its own.
 */
#include "shell/engine_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/log.h"

namespace vyre::shell {
namespace {

constexpr unsigned kSlots = 32;

// Held open, and so locked, until the process ends; not inherited by the
// engine's processes, which may outlive it briefly.
bool lock_slot(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    int fd = ::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // LOCK_NB fails at once when a running copy holds the lock, so the caller moves on to the next
    // slot.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    ::close(fd);
    return false;
}

}  // namespace

// Slot 0 is "webkit", slot 1 is "webkit-2", slot 31 is "webkit-32".
std::string engine_folder_name(unsigned n) { return n == 0 ? "webkit" : "webkit-" + std::to_string(n + 1); }

EngineFolders claim_engine_folders(const std::filesystem::path& data_root, const std::filesystem::path& cache_root) {
    for (unsigned n = 0; n < kSlots; ++n) {
        std::string name = engine_folder_name(n);
        if (lock_slot(data_root / name)) return {data_root / name, cache_root / name};
    }
    log("Could not claim website data of its own; sharing " + (data_root / engine_folder_name(0)).string());
    return {data_root / engine_folder_name(0), cache_root / engine_folder_name(0)};
}

}  // namespace vyre::shell
