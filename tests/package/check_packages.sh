#!/usr/bin/env bash
# Installs the packages tools/package.sh built, starts the installed game
# headless for a few frames and with --version, purges the packages again
# and checks that nothing they put in place is left behind.
# Installs into the system, so it needs root.
#   tests/package/check_packages.sh DIR VERSION
set -euo pipefail

dir=$(realpath "$1")
version=$2
arch=$(dpkg --print-architecture)
packages=(kelvox kelvox-data)
debs=("$dir/kelvox_${version}_${arch}.deb" "$dir/kelvox-data_${version}_all.deb")

fail() {
  echo "check_packages: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "installs packages, so it runs as root"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q --no-install-recommends "${debs[@]}"
installed=$(dpkg-query -L "${packages[@]}")

for path in /usr/games/kelvox /usr/share/games/kelvox/level/startmenu \
  /usr/share/games/kelvox/level/world /usr/share/man/man6/kelvox.6.gz \
  /usr/share/applications/org.kelvox.Kelvox.desktop \
  /usr/share/metainfo/org.kelvox.Kelvox.metainfo.xml \
  /usr/share/icons/hicolor/256x256/apps/kelvox.png \
  /usr/share/doc/kelvox/copyright /usr/share/doc/kelvox-data/copyright; do
  [ -e "$path" ] || fail "the installed packages have no $path"
done

# The game runs as a player would start it, by name from a PATH with
# /usr/games, in a home of its own; the XDG data folders point nowhere, so
# only /usr/share/games/kelvox can hold its data.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
play() {
  (cd / && env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/games HOME="$home" \
    XDG_DATA_HOME="$home/data" XDG_DATA_DIRS="$home/nowhere" XDG_CONFIG_HOME="$home/config" \
    XDG_CACHE_HOME="$home/cache" ALSOFT_DRIVERS=null kelvox "$@")
}
out=$(play --version) || fail "kelvox --version failed: $out"
[ "$out" = "kelvox $version" ] || fail "kelvox --version printed '$out', not 'kelvox $version'"
out=$(play --video=null --fixed-step=16 --frames=5 2>&1) || fail "the installed game failed: $out"
if grep -E "ERROR|WARNING" <<<"$out"; then
  fail "the installed game reported problems: $out"
fi

apt-get purge -y -q "${packages[@]}"
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ -z "$status" ] || [ "$status" = not-installed ] ||
    fail "$package is still known to dpkg as '$status' after the purge"
done
# What is still there of what the packages held must belong to another
# package (shared folders such as /usr/games or the icon theme's).
left=()
while IFS= read -r path; do
  [ "$path" != /. ] || continue  # dpkg lists the root as "/."
  [ -e "$path" ] || [ -L "$path" ] || continue
  dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path")
done <<<"$installed"
[ ${#left[@]} -eq 0 ] || fail "the purge left behind: ${left[*]}"
for path in /usr/games/kelvox /usr/share/games/kelvox /usr/share/doc/kelvox \
  /usr/share/doc/kelvox-data; do
  [ ! -e "$path" ] || fail "the purge left behind $path"
done
echo "check_packages: installed, ran, purged; nothing left behind"
