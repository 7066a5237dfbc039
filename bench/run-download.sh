#!/usr/bin/env bash
# Builds the download benchmark and runs it (no X server needed).
#   bench/run-download.sh [BUILD_DIR] [runner options, e.g. --rounds 5 --sizes 64M,256M]
# BUILD_DIR defaults to build/ at the top of the tree.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
[[ $# -gt 0 ]] && shift
[[ "$build" = /* ]] || build="$PWD/$build"

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target vyre-bench-download -j"$(nproc)"
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
echo "build type: ${build_type:-project default}"

exec "$build/bench/vyre-bench-download" "$@"
