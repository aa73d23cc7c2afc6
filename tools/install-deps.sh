#!/usr/bin/env bash
# Installs the Debian packages KELVOX needs. Safe to run again: apt-get
# skips what is already there.
#   tools/install-deps.sh --play      what building and running the game needs
#   tools/install-deps.sh --package   that, and what building and checking the
#                                     Debian packages needs (tools/package.sh)
#   tools/install-deps.sh             all of it, and the test and fuzz tools
set -euo pipefail

# Building and running the game.
play_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libglm-dev libphysfs-dev libpugixml-dev libtinygltf-dev
  libcal3d12-dev libbullet-dev libopenal-dev libopenal1 libvorbis-dev libogg-dev libstb-dev
  libfreetype-dev fonts-dejavu-core nlohmann-json3-dev
  libegl-mesa0 libgl1-mesa-dri libegl1 libgl1
)
# Tests, benchmarks, fuzz targets, the format check and the checks of the
# installed desktop files and manual page.
test_packages=(
  clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  desktop-file-utils appstream groff-base
  godot3  # the peer scene tools/bench.sh sets the fight frame against
)
# Building the Debian packages (debian/) and checking them.
package_packages=(
  debhelper dpkg-dev lintian
)

case "${1:-}" in
  --play) packages=("${play_packages[@]}") ;;
  --package) packages=("${play_packages[@]}" "${package_packages[@]}") ;;
  "") packages=("${play_packages[@]}" "${test_packages[@]}" "${package_packages[@]}") ;;
  *)
    echo "usage: $0 [--play | --package]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
