/*
 * Reads a whole log and returns its last lines indented, or an empty string when the file cannot
 * be opened.
 */
#include "log_tail.h"

#include <fstream>
#include <vector>

namespace vyre::bench {

std::string tail(const std::filesystem::path& file, std::size_t max_lines) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    std::string out;
    // Comparing first keeps the unsigned subtraction from wrapping on short logs.
    for (std::size_t i = lines.size() > max_lines ? lines.size() - max_lines : 0; i < lines.size(); ++i)
        out += "    " + lines[i] + "\n";
    return out;
}

}  // namespace vyre::bench
