#!/usr/bin/env bash
# Builds the startup benchmark and runs it in its own X server and session bus.
#   bench/run.sh [BUILD_DIR] [runner options, e.g. --rounds 9 --verbose]
# BUILD_DIR defaults to build/ at the top of the tree.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
[[ $# -gt 0 ]] && shift
[[ "$build" = /* ]] || build="$PWD/$build"

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target vyre-bench-startup vyre-bench-site vyre-bench-minimal -j"$(nproc)"
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
echo "build type: ${build_type:-project default}"

exec "$root/bench/with-display.sh" "$build/bench/vyre-bench-startup" "$@" \
    "$build/bin/vyre-bench-site" "$build/bench/vyre-bench-minimal"
