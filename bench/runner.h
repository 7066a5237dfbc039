// What every benchmark runner needs, whatever it measures: a folder of its
// own for the run, counts from its command line, and medians.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vyre::bench {

// A new folder for one run, $TMPDIR/vyre-bench-KIND-XXXXXX (/tmp without
// TMPDIR, no "KIND-" for an empty kind); none, with the reason on standard
// error, when it cannot be made.
std::optional<std::filesystem::path> make_run_root(const std::string& kind = "");

double median(std::vector<double> v);

// A whole decimal number from min to max, or none.
std::optional<int> parse_count(const char* text, int min, int max = 1000);

}  // namespace vyre::bench
