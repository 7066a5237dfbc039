/*
 * Writes each message to standard error as one prefixed line, assembled before the lock that
 * serialises writers.
 */
#include "base/log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace vyre {

void log(std::string_view message) {
    static std::mutex mutex;
    std::string line = "[Vyre] ";
    line.append(message);
    line.push_back('\n');
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace vyre
