#!/usr/bin/env bash
# The tests in a build with AddressSanitizer and UndefinedBehaviorSanitizer:
# any report, a leak included, fails the test whose process made it. The web
# engine's own processes are not instrumented; the program's process is.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${SANITIZE_BUILD_DIR:-build-asan}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYRE_SANITIZE=ON -DVYRE_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)"

suppressions="$PWD/tests/sanitizer/leaks.supp"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$suppressions:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# These programs bind desktop keys, search the keyring or keep their
# accessibility bridge on, whose leaks sit below libraries built without
# frame pointers: only the slow unwinder sees the library their suppression
# names.
deep_stacks='^(ActivationShortcut\.HidesAndShowsEveryWindow|WebContentRecovery\.TwoDeaths|PasskeysWithKeyring\.|Secrets\.FirstUseStoresAKey|ExtensionAction\.|ExtensionPackages\.)'
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 300 -E "$deep_stacks" "$@"
ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0 \
    ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 300 -R "$deep_stacks" "$@"
