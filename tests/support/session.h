// A desktop session of the test's own: a home folder, an X server and a
// session bus, for the programs a test starts.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace vyre::test {

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path data_dir() const { return home_ / "data"; }  // XDG_DATA_HOME
    std::filesystem::path app_data_dir() const { return data_dir() / "Norvik"; }
    const std::string& display() const { return display_; }

private:
    std::filesystem::path home_;
    std::string display_;
    pid_t xvfb_ = -1;
    pid_t bus_ = -1;
};

}  // namespace vyre::test
