# Sourced by the run scripts with the targets to build: takes BUILD_DIR off
# the caller's arguments (default build/ at the top of the tree), configures
# and builds there, and leaves the runner's own options in "$@".
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
[[ $# -gt 0 ]] && shift
[[ "$build" = /* ]] || build="$PWD/$build"

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target "${bench_targets[@]}" -j"$(nproc)"
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
echo "build type: ${build_type:-project default}"
