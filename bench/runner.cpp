#include "runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vyre::bench {

std::optional<std::filesystem::path> make_run_root(const std::string& kind) {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string parent = tmpdir && *tmpdir ? tmpdir : "/tmp";
    std::string root = parent + "/vyre-bench-" + (kind.empty() ? "" : kind + "-") + "XXXXXX";
    if (!mkdtemp(root.data())) {
        std::fprintf(stderr, "cannot create a directory under %s: %s\n", parent.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    return std::filesystem::path(root);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::optional<int> parse_count(const char* text, int min, int max) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || v < min || v > max) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace vyre::bench
