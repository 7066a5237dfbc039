// Frames benchmark: the program against a minimal WebKitGTK window on a page
// of many small same-origin frames, in one run, reported as ratios
// program/minimal. What the program adds to every frame shows up here
// multiplied by their number; on the one-document page of the startup
// benchmark it would be lost.
//
//   vyre-bench-frames [--rounds N] [--warmup N] [--frames N] [--plain-frames] [--verbose] PROGRAM MINIMAL
//   vyre-bench-frames [options] --extension FOLDER... --product NAME PROGRAM
//
// Needs an X display and a session bus (bench/run-frames.sh provides both).

#include <cstdio>
#include <string>

#include "page_race.h"
#include "support.h"

namespace {

using namespace vyre::bench;

constexpr RaceTargets kTargets{1.05, 1.10, 1.08};

// A small embedded page with a line of script of its own, as embedded pages
// have: the engine gives it a script global in either window, and what the
// program adds to that is the measure. A plain frame (--plain-frames) runs
// no script, a paragraph and a link as most embedded frames of real pages
// (ads, maps, documents), so the minimal window makes it no global at all.
std::string frame(bool plain) {
    return std::string("<!doctype html><html><head><meta charset=\"utf-8\"><title>Frame</title></head>"
                       "<body style=\"margin:0;font:10px sans-serif\">") +
           (plain ? "<p style=\"margin:0\">frame <a href=\"https://example.invalid/\">link</a></p>"
                  : "frame<script>document.body.dataset.ready = '1';</script>") +
           "</body></html>";
}

// The top page's load event waits for every frame's.
std::string page(int frames) {
    std::string html =
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Frames bench</title>"
        "<style>body{margin:0}iframe{width:40px;height:24px;border:0}</style></head><body>";
    for (int i = 0; i < frames; ++i) html += "<iframe src=\"/frame?" + std::to_string(i) + "\"></iframe>";
    html += "<script>addEventListener('load',()=>fetch('/loaded',{cache:'no-store'}));</script></body></html>";
    return html;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 200;
    bool plain = false;
    auto options = parse_race_options(argc, argv, {{"--frames", &frames}}, {{"--plain-frames", &plain}});
    if (!options) return 2;
    PageServer server(page(frames), false, frame(plain));
    if (!open_page(server, "bench/run-frames.sh")) return 1;
    std::printf("%d same-origin frames on the page, %s\n", frames,
                plain ? "plain (no script of their own)" : "each with a line of script");
    return race("frames", *options, server, VYRE_BENCH_URL, kTargets);
}
