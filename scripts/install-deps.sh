#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# among them the packaged extensions that the real tests and benchmarks run.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  clang libclang-rt-14-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  nlohmann-json3-dev libpsl-dev libcurl4-openssl-dev libssl-dev libnotify-dev libsecret-1-dev
  libkeybinder-3.0-dev libdbusmenu-glib-dev libatspi2.0-dev
  googletest libgtest-dev
  xvfb xauth dbus dbus-x11 at-spi2-core libatspi2.0-dev
  xdotool openbox curl
  desktop-file-utils dpkg-dev
  python3 python3-dbusmock python3-fido2 gnome-keyring nodejs
  fonts-dejavu-core
  webext-form-history-control webext-debianbuttons webext-privacy-badger
  webext-ublock-origin-firefox webext-keepassxc-browser
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
