#!/usr/bin/env bash
# Builds the download benchmark and runs it (no X server needed).
#   bench/run-download.sh [BUILD_DIR] [runner options, e.g. --rounds 5 --sizes 64M,256M]
# BUILD_DIR defaults to build/ at the top of the tree.
set -euo pipefail
bench_targets=(vyre-bench-download)
source "$(dirname "${BASH_SOURCE[0]}")/build-runner.sh"

exec "$build/bench/vyre-bench-download" "$@"
