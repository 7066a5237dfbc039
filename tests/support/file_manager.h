// A stand-in for the desktop's file manager on the session bus: it records
// the files it is asked to show.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vyre::test {

class BusPeer;

class FileManager {
public:
    FileManager();  // owns org.freedesktop.FileManager1 on the session bus
    ~FileManager();
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    // The URIs of the nth ShowItems call, once it has come.
    std::optional<std::vector<std::string>> wait_for_show(std::chrono::milliseconds timeout, size_t nth = 1) const;

    // The file manager as it hangs, then as it crashes (see BusPeer).
    BusPeer& peer();

private:
    struct State;
    State* state_;
};

}  // namespace vyre::test
