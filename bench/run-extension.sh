#!/usr/bin/env bash
# Builds the startup benchmark and times the program with one extension
# installed against the same program without, in its own X server and bus.
#   bench/run-extension.sh [BUILD_DIR] [runner options, e.g. --rounds 9]
set -euo pipefail
bench_targets=(vyre-bench-startup vyre-bench-site)
source "$(dirname "${BASH_SOURCE[0]}")/build-runner.sh"
product="$(sed -n 's/.*"productName": *"\([^"]*\)".*/\1/p' "$root/config/shell.json")"

exec "$root/bench/with-display.sh" "$build/bench/vyre-bench-startup" "$@" \
    --extension "$root/bench/extension" --product "$product" "$build/bin/vyre-bench-site"
