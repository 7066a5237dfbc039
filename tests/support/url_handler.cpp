/*
 * Registers a shell script as the default handler of the given schemes inside the session's own
 * data and config folders, and reads back the log to which the script appends one line per
 * address.
 */
#include "support/url_handler.h"

#include <sys/stat.h>

#include <fstream>

namespace vyre::test {

namespace fs = std::filesystem;

UrlHandler::UrlHandler(const Session& session, const std::vector<std::string>& schemes)
    : log_(session.home() / "handler-got.txt") {
    fs::path script = session.home() / "handler.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log_.string() << "'\n";
    chmod(script.c_str(), 0755);
    fs::path apps = session.data_dir() / "applications";
    fs::create_directories(apps);
    std::ofstream entry(apps / "vyre-test-handler.desktop");
    entry << "[Desktop Entry]\nType=Application\nName=Test Handler\nExec=" << script.string() << " %u\nMimeType=";
    // Schemes "mailto" and "tel" give "x-scheme-handler/mailto;x-scheme-handler/tel;", each entry
    // ended by a semicolon.
    for (const auto& s : schemes) entry << "x-scheme-handler/" << s << ";";
    entry << "\n";
    fs::create_directories(session.home() / "config");
    std::ofstream defaults(session.home() / "config" / "mimeapps.list");
    defaults << "[Default Applications]\n";
    for (const auto& s : schemes) defaults << "x-scheme-handler/" << s << "=vyre-test-handler.desktop\n";
}

// Reads the whole log again on each call; before the first address there is no file, and the
// result is empty.
std::vector<std::string> UrlHandler::got() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace vyre::test
