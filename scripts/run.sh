#!/usr/bin/env bash
# Builds the program and runs it in the current desktop session.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target vyre-norvik
exec "$build/bin/vyre-norvik"
