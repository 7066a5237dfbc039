#!/usr/bin/env bash
# Builds the startup benchmark and times the program with four packaged
# extensions installed (Form History Control, debian-buttons, Privacy Badger,
# uBlock Origin: background pages, content scripts on every page) against
# the same program without, in its own X server and session bus.
#   bench/run-start-extensions.sh [BUILD_DIR] [runner options, e.g. --rounds 9]
set -euo pipefail
folders=(
  /usr/share/webext/form-history-control
  /usr/share/webext/debian-buttons
  /usr/share/webext/privacy-badger
  "/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/uBlock0@raymondhill.net"
)
extensions=()
for folder in "${folders[@]}"; do
  [[ -f "$folder/manifest.json" ]] || { echo "missing $folder: run scripts/install-deps.sh" >&2; exit 1; }
  extensions+=(--extension "$folder")
done

bench_targets=(vyre-bench-startup vyre-bench-site)
source "$(dirname "${BASH_SOURCE[0]}")/build-runner.sh"
product="$(sed -n 's/.*"productName": *"\([^"]*\)".*/\1/p' "$root/config/shell.json")"

exec "$root/bench/with-display.sh" "$build/bench/vyre-bench-startup" "$@" \
    "${extensions[@]}" --product "$product" "$build/bin/vyre-bench-site"
