#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Corvane (and its local
# service) needs. Safe to run again: it asks apt only for what is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache mold pkg-config clang libclang-rt-14-dev python3
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-websockets-dev qt6-svg-dev qt6-qpa-plugins
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qtquick-dialogs qml6-module-qtqml qml6-module-qtqml-models libqt6sql6-sqlite libqt6svg6
  openssl
  # libraries
  qtkeychain-qt6-dev libsecret-1-0 libsodium-dev libopus-dev libarchive-dev libicu-dev
  libsqlite3-dev libwebrtc-audio-processing-dev libxcb1-dev libxkbcommon-dev libx11-xcb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # headless desktop for tests and the demo
  xvfb xauth xdotool x11-utils imagemagick dbus dbus-x11 gnome-keyring libsecret-tools
  # the hub's independent peer in tests
  nodejs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm ships with the nodesource build of nodejs; Debian's own nodejs needs the separate package.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi
