#!/usr/bin/env bash
# Builds the command-flood benchmark and runs it in its own X server and session bus.
#   bench/run-command-flood.sh [BUILD_DIR] [runner options, e.g. --calls 200000 --in-flight 100]
# BUILD_DIR defaults to build/ at the top of the tree.
set -euo pipefail
bench_targets=(vyre-bench-command-flood vyre-bench-site)
source "$(dirname "${BASH_SOURCE[0]}")/build-runner.sh"

exec "$root/bench/with-display.sh" "$build/bench/vyre-bench-command-flood" "$@" "$build/bin/vyre-bench-site"
