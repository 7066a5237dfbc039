#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for [seconds] (default 60)
# on its seed corpus, several at once. New inputs the fuzzer finds go to a
# scratch folder, not into the tree; a crash or a broken property leaves its
# input in $FUZZ_OUT/<target>/ and fails the run.
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=${FUZZ_BUILD_DIR:-build-fuzz}
out=${FUZZ_OUT:-$build/fuzz-runs}
jobs=${FUZZ_JOBS:-$(( ($(nproc) + 1) / 2 ))}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVYRE_BUILD_FUZZ=ON -DVYRE_BUILD_TESTS=OFF -DVYRE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target vyre_fuzz -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    while read -r bin; do targets+=("${bin#fuzz_}"); done \
        < <(find "$build/fuzz" -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sort)
fi

run_one() {
    local name=$1 seconds=$2 build=$3 out=$4
    local dir="$out/$name"
    rm -rf "$dir" && mkdir -p "$dir/corpus"
    # Leaks count as findings; a slow input is one too past 10 s.
    if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$dir/" -print_final_stats=1 "$dir/corpus" "fuzz/corpus/$name" >"$dir/log" 2>&1; then
        echo "fuzz $name: ok, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$') runs in ${seconds}s"
    else
        echo "fuzz $name: FAILED, see $dir/log"
        tail -n 30 "$dir/log"
        return 1
    fi
}
export -f run_one

status=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build" "$out" || status=1
exit $status
