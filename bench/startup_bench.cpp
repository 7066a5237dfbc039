// Startup benchmark: the program against a minimal WebKitGTK window on the
// same local page, in one run, reported as ratios program/minimal.
//
//   vyre-bench-startup [--rounds N] [--warmup N] [--verbose] PROGRAM MINIMAL
//
// Needs an X display and a session bus (bench/run.sh provides both).

#include <cstdio>
#include <string>

#include "page_race.h"
#include "support.h"

namespace {

using namespace vyre::bench;

constexpr double kTarget = 1.15;

// The page is small on purpose: the measure is the window's cost, not the
// page's. Its load event is the finish line.
constexpr const char kPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Startup bench</title>"
    "<style>body{font:16px sans-serif;margin:2em}</style></head><body>"
    "<h1>Startup bench</h1><p>This page reports its load event to the runner.</p>"
    "<script>addEventListener('load',()=>fetch('/loaded',{cache:'no-store'}));</script>"
    "</body></html>";

}  // namespace

int main(int argc, char** argv) {
    auto options = parse_race_options(argc, argv);
    if (!options) return 2;
    PageServer server(kPage);
    if (!open_page(server, "bench/run.sh")) return 1;
    return race("startup", *options, server, VYRE_BENCH_URL, {kTarget, kTarget});
}
