#!/usr/bin/env bash
# Builds the frames benchmark and races the program with the four extensions
# of bench/frame-extensions (content scripts that match no frame of the page)
# against the same program without, in its own X server and session bus.
#   bench/run-frame-extensions.sh [BUILD_DIR] [runner options, e.g. --rounds 9 --plain-frames]
set -euo pipefail
bench_targets=(vyre-bench-frames vyre-bench-site)
source "$(dirname "${BASH_SOURCE[0]}")/build-runner.sh"
product="$(sed -n 's/.*"productName": *"\([^"]*\)".*/\1/p' "$root/config/shell.json")"

extensions=()
for folder in "$root"/bench/frame-extensions/*/; do extensions+=(--extension "${folder%/}"); done
exec "$root/bench/with-display.sh" "$build/bench/vyre-bench-frames" "$@" \
    "${extensions[@]}" --product "$product" "$build/bin/vyre-bench-site"
