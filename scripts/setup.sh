#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Corvane (and its local
# service) needs. Safe to run again: it asks apt only for what is missing.
#
# `--hub-peer BUILD_DIR` (may be repeated) also installs the hub's independent peer, the
# official JavaScript client pinned in tests/service/hub/node/package-lock.json, into that build
# tree (BUILD_DIR/tests/service/hub/node), where its test looks for it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

hub_peer_dirs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --hub-peer) hub_peer_dirs+=("$2"); shift 2 ;;
    *) echo "setup: unknown argument $1" >&2; exit 2 ;;
  esac
done

packages=(
  # toolchain
  build-essential cmake ninja-build ccache mold pkg-config clang libclang-rt-14-dev python3
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-websockets-dev qt6-svg-dev qt6-qpa-plugins qt6-multimedia-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qml6-module-qtqml
  qml6-module-qtqml-models libqt6sql6-sqlite libqt6svg6
  openssl
  # libraries
  qtkeychain-qt6-dev libsecret-1-0 libsodium-dev libopus-dev libarchive-dev libicu-dev
  libsqlite3-dev libwebrtc-audio-processing-dev libxcb1-dev libxkbcommon-dev libx11-xcb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # headless desktop for tests and the demo
  xvfb xauth xdotool x11-utils imagemagick dbus dbus-x11 gnome-keyring libsecret-tools
  # a private sound server and a spoken sample for the voice call test (Qt Multimedia reaches
  # PulseAudio through libpulse, which it links itself)
  pulseaudio pulseaudio-utils espeak-ng sox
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

# The peer's packages, exactly as locked, into each named build tree: a fresh machine gets them
# here or nowhere, and the source tree stays as checked out.
for build_dir in "${hub_peer_dirs[@]}"; do
  peer_dir="$build_dir/tests/service/hub/node"
  mkdir -p "$peer_dir"
  cp "$root/tests/service/hub/node/package.json" "$root/tests/service/hub/node/package-lock.json" \
    "$root/tests/service/hub/node/peer.mjs" "$peer_dir/"
  if [ -f "$peer_dir/node_modules/.package-lock.json" ] &&
     cmp -s "$peer_dir/package-lock.json" "$peer_dir/node_modules/.corvane-lock"; then
    echo "setup: hub peer already installed in $peer_dir"
    continue
  fi
  echo "setup: installing the hub peer into $peer_dir"
  (cd "$peer_dir" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$peer_dir/package-lock.json" "$peer_dir/node_modules/.corvane-lock"
done
