#!/usr/bin/env bash
# Every include points down: the base helpers (addresses, results, text, the
# log) at the bottom, then the shell, the downloads (util), the windows and
# their commands (app), start-up and the menus (lib), main. Inside app the
# folders keep one order too, the configuration at the bottom and the page
# commands on top; a new folder needs its place here. GTK and WebKit headers,
# calls, types and native handles are the shell's alone (GLib's g_ calls are
# fine anywhere).
set -euo pipefail
cd "$(dirname "$0")/../src"

rank() {
  case "$1" in
    base) echo 0 ;; shell) echo 1 ;; util) echo 2 ;; app) echo 3 ;; lib) echo 4 ;; *) echo 5 ;;
  esac
}

app_rank() {
  case "$1" in
    config) echo 0 ;; window) echo 1 ;; recovery) echo 2 ;; notification) echo 3 ;; navigation) echo 4 ;;
    passkey) echo 5 ;; extensions) echo 6 ;; invoke) echo 7 ;; *) echo none ;;
  esac
}

status=0
while IFS= read -r file; do
  layer=${file%%/*}
  [[ "$file" == */* ]] || layer=main
  own=$(rank "$layer")
  while IFS= read -r line; do
    path=${line#*\"}
    included=${path%%/*}
    if (( $(rank "$included") > own )); then
      echo "$file includes from the layer above it: $line"
      status=1
    elif [[ "$layer" == app && "$included" == app ]]; then
      folder=${file#app/}
      folder=${folder%%/*}
      other=${path#app/}
      other=${other%%/*}
      if [[ $(app_rank "$folder") == none ]]; then
        echo "$file: app/$folder has no place in the order of the app folders"
        status=1
      elif [[ $(app_rank "$other") == none ]]; then
        echo "$file: app/$other has no place in the order of the app folders: $line"
        status=1
      elif (( $(app_rank "$other") > $(app_rank "$folder") )); then
        echo "$file includes from an app folder above its own: $line"
        status=1
      fi
    fi
  done < <(grep -E '^#include "[a-z_]+/' "$file" || true)
  if [[ "$layer" != shell ]] && grep -qE '^#include <(gtk|gdk|webkit2|webkit|jsc|libsoup)/' "$file"; then
    echo "$file includes a GTK or WebKit header outside the shell"
    status=1
  fi
  if [[ "$layer" != shell ]] && grep -q '^#include "shell/native.h"' "$file"; then
    echo "$file reaches a window's native handles outside the shell"
    status=1
  fi
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | sort)

engine_call='\b(gtk|gdk|webkit|jsc|soup|g_signal)_[a-z0-9_]+[[:space:]]*\(|\b(native_window|native_view)\(|\bgtk\(\)|\b(Gtk|Gdk|WebKit)[A-Z][A-Za-z]*|\b(GTK|GDK|WEBKIT)_[A-Z]'
if grep -rnE "$engine_call" app lib util main.cpp; then
  echo "GTK or WebKit used outside the shell (above): give the shell the operation"
  status=1
fi

# The shell's headers that code above it includes, and every header those
# include in turn, name no engine type and include no engine header: the
# engine is reached through shell/native.h, which only the shell includes.
engine_header='^#include <(gtk|gdk|gdk-pixbuf|webkit2|webkit|jsc|JavaScriptCore|libsoup|gio)/'
engine_name='\b(Gtk|Gdk|WebKit|JSC|Soup)[A-Z][A-Za-z]*|\b(GTK|GDK|WEBKIT|JSC|SOUP)_[A-Z]|\bGDBus[A-Z][A-Za-z]*|\bG_DBUS_'
engine_name+='|\bG(Cancellable|AsyncResult|Task|Application|Settings|File|InputStream|OutputStream|MenuModel|Action)\b'
engine_name+='|\bG(SimpleAction|Icon|Notification)\b'
declare -A public=()
pending=$(find app lib util main.cpp -name '*.cpp' -o -name '*.h' | xargs grep -hoE '^#include "shell/[a-z_/]+\.h"' |
            sed -E 's/^#include "(.*)"/\1/' | sort -u || true)
while [ -n "$pending" ]; do
  next=""
  for header in $pending; do
    [ -n "${public[$header]:-}" ] && continue
    public[$header]=1
    [ -f "$header" ] || continue
    next+=" $(grep -hoE '^#include "(shell|base)/[a-z_/]+\.h"' "$header" | sed -E 's/^#include "(.*)"/\1/' || true)"
  done
  pending=$next
done
for header in $(printf '%s\n' "${!public[@]}" | sort); do
  [ -f "$header" ] || continue
  if [ "$header" = shell/native.h ]; then
    echo "$header is the shell's own door to the engine, yet code above the shell reaches it"
    status=1
    continue
  fi
  if grep -nE "$engine_header" "$header" | sed "s|^|$header:|" | grep .; then
    echo "$header includes an engine header (above), yet code above the shell includes it"
    status=1
  fi
  if sed 's|//.*||' "$header" | grep -nE "$engine_name" | sed "s|^|$header:|" | grep .; then
    echo "$header names the engine (above), yet code above the shell includes it: keep it in the shell's sources"
    status=1
  fi
done

[ $status -eq 0 ] && echo "layers: every include points down"
exit $status
