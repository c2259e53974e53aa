#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the game
# need, and only those that are missing. Quiet and quick when all are there.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
  libsdl2-dev libfluidsynth-dev timgm6mb-soundfont fluidsynth
  clang libclang-rt-14-dev
  fonts-ipafont-gothic fontconfig
  xvfb xauth xdotool imagemagick openbox
  desktop-file-utils appstream dpkg-dev
  libenet-dev libwebsockets-dev libxcb1-dev libxcb-res0-dev
  emscripten node-acorn binaryen chromium opus-tools
  libsqlite3-dev libpq-dev postgresql
)
# The page's build tools come from npm (web/package-lock.json); Node itself
# from Debian when the machine has none.
command -v node >/dev/null || packages+=(nodejs npm)

# npm's packages for the page, once, from the lockfile.
web_packages() {
  local here
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  if [ ! -d "$here/web/node_modules/vite" ] || [ ! -d "$here/web/node_modules/playwright-core" ]; then
    echo "Installing the page's npm packages (web/package-lock.json)"
    (cd "$here/web" && npm ci --no-audit --no-fund >/dev/null)
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  web_packages
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
web_packages
