#!/usr/bin/env bash
# The layer check on a copy of the sources with planted includes: each
# upward one is named, each downward or sideways one is not.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$repo/scripts/check-layers.sh" "$work/scripts/"
cp -r "$repo/src" "$work/src"

# planted file | what it includes | named by the check (yes/no)
cases=(
  "app/window/planted.cpp|app/navigation/navigation.h|yes"
  "app/config/planted.cpp|app/window/app_state.h|yes"
  "app/recovery/planted.cpp|app/extensions/extension_host.h|yes"
  "app/extensions/planted.cpp|app/invoke/dispatch.h|yes"
  "app/fresh/planted.cpp|app/config/config.h|yes"
  "app/navigation/unranked.cpp|app/fresh/planted.h|yes"
  "app/window/lifted.cpp|lib/setup.h|yes"
  "app/invoke/planted.cpp|app/window/app_state.h|no"
  "app/extensions/lowered.cpp|app/recovery/crash_reload.h|no"
  "app/navigation/planted.cpp|app/navigation/navigation.h|no"
  "lib/planted.cpp|app/invoke/dispatch.h|no"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file include _ <<<"$c"
  mkdir -p "$work/src/$(dirname "$file")"
  printf '#include "%s"\n' "$include" >"$work/src/$file"
done

output=$(bash "$work/scripts/check-layers.sh" 2>&1) && status=0 || status=$?
passed=0 failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r file include named <<<"$c"
  got=no
  while IFS= read -r line; do
    [[ $line == "$file "* || $line == "$file:"* ]] && got=yes
  done <<<"$output"
  if [[ $got == "$named" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $file including $include: expected named=$named, got named=$got"
  fi
done
if (( status == 0 )); then
  failed=$((failed + 1))
  echo "FAIL: the check passed a tree with upward includes"
else
  passed=$((passed + 1))
fi
echo "$output"
echo "$passed passed, $failed failed"
(( failed == 0 ))
