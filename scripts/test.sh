#!/usr/bin/env bash
# Builds everything and runs every test: logic tests, the program's own
# windows under a private X server and session bus, and the page scripts.
# Then the same tests again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target briefly on its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-layers.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 180

bash scripts/test-sanitized.sh
bash scripts/fuzz.sh "${FUZZ_SMOKE_SECONDS:-10}"
