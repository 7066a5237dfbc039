#!/usr/bin/env bash
# Builds the frames benchmark and runs it in its own X server and session bus.
#   bench/run-frames.sh [BUILD_DIR] [runner options, e.g. --rounds 9 --frames 400]
# BUILD_DIR defaults to build/ at the top of the tree.
set -euo pipefail
bench_targets=(vyre-bench-frames vyre-bench-site vyre-bench-minimal)
source "$(dirname "${BASH_SOURCE[0]}")/build-runner.sh"

exec "$root/bench/with-display.sh" "$build/bench/vyre-bench-frames" "$@" \
    "$build/bin/vyre-bench-site" "$build/bench/vyre-bench-minimal"
