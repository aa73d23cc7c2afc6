#!/usr/bin/env bash
# Installs the Debian packages KELVOX needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang clang-format libclang-rt-14-dev
  libsdl2-dev libepoxy-dev libglm-dev libphysfs-dev libpugixml-dev libtinygltf-dev
  libcal3d12-dev libbullet-dev libopenal-dev libopenal1 libvorbis-dev libogg-dev libstb-dev
  libfreetype-dev fonts-dejavu-core nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl-mesa0 libgl1-mesa-dri libegl1 libgl1 xvfb xauth
  godot3  # the peer scene tools/bench.sh sets the fight frame against
)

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
