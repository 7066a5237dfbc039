// Where the engine keeps a running copy's website data and cache. The engine's
// databases (cookies, HSTS, storage) take one writer: the first copy of the
// program to run keeps the usual folders, and a copy started while it runs
// takes the first numbered pair no running copy holds, kept for the next time.
#pragma once

#include <filesystem>
#include <string>

namespace vyre::shell {

struct EngineFolders {
    std::filesystem::path data, cache;
};

// The folder name of copy slot `n` (0 for the first copy).
std::string engine_folder_name(unsigned n);

// Claims the first free slot under `data_root` and `cache_root` for the life
// of the process; when none can be claimed, the first slot, shared.
EngineFolders claim_engine_folders(const std::filesystem::path& data_root, const std::filesystem::path& cache_root);

}  // namespace vyre::shell
