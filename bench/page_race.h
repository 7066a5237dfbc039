// The program against the minimal window on the runner's page: each start
// with fresh user directories, taking turns going first, timed to the page's
// load event and measured by the peak Pss of its whole process tree. Shared
// by the runners that compare the two on different pages.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support.h"

namespace vyre::bench {

struct RaceOptions {
    int rounds = 5;
    int warmup = 1;
    bool verbose = false;
    std::string program;
    std::string minimal;
    // --extension FOLDER (once or more) --product NAME PROGRAM: the program
    // with those extensions installed (in its data folder NAME) against
    // itself without.
    std::vector<std::string> extensions;
    std::string product;
};

// [--rounds N] [--warmup N] [--verbose] plus the runner's own counts
// (e.g. {"--frames", &frames}) and switches, then PROGRAM MINIMAL (or the
// extension's options and PROGRAM). None
// after printing the usage when they do not parse.
std::optional<RaceOptions> parse_race_options(int argc, char** argv, const std::map<std::string, int*>& counts = {},
                                              const std::map<std::string, bool*>& switches = {});

struct RaceTargets {
    double time;
    double memory;
    // Memory against the program without extensions; none (0) when one has
    // a background page, which runs in a web process of its own.
    double extension_memory = 0;
};

// Runs the rounds on `url`, which `server` serves, prints each round and the
// medians as ratios program/minimal against `targets`. 0 when every start
// ran to the end, whatever the ratios; 1 when one failed.
int race(const char* name, const RaceOptions& options, PageServer& server, const char* url, RaceTargets targets);

}  // namespace vyre::bench
