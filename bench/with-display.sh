#!/usr/bin/env bash
# Runs a benchmark runner in an X server and a session bus of its own.
#   bench/with-display.sh RUNNER [ARGS...]
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: $0 RUNNER [ARGS...]" >&2; exit 2; }

tmp="$(mktemp -d /tmp/vyre-bench-run-XXXXXX)"
xvfb_pid=""
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display and writes its number to fd 3 once it is ready.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1000x24 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$tmp/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; echo "Xvfb failed" >&2; exit 1; }
    sleep 0.1
done
[[ -s "$tmp/display" ]] || { echo "Xvfb did not report a display" >&2; exit 1; }

export DISPLAY=":$(tr -d '[:space:]' <"$tmp/display")"
export NO_AT_BRIDGE=1 GDK_BACKEND=x11
unset WAYLAND_DISPLAY

# The bus and the services it starts talk to a log (shown on failure); the
# runner keeps the real stdout and stderr through fds 4 and 3.
status=0
dbus-run-session -- sh -c 'exec "$@" >&4 2>&3 3>&- 4>&-' sh "$@" \
    3>&2 4>&1 >"$tmp/dbus.log" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
    echo "--- session bus log:" >&2
    cat "$tmp/dbus.log" >&2
fi
exit "$status"
