#!/usr/bin/env bash
# Builds the Debian packages kelvox and kelvox-data from the working tree
# (what git tracks or would track, committed or not) into build-deb/, and
# checks them with lintian: any error or warning fails.
#   tools/package.sh          build and check
#   tools/package.sh --test   that, then install them, start the installed
#                             game, purge them and check nothing is left
#                             (installs into the system: as root, as CI)
# JOBS sets the build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  "" | --test) ;;
  *)
    echo "usage: $0 [--test]" >&2
    exit 2
    ;;
esac

tools/install-deps.sh --package
out=build-deb
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
tree=$out/kelvox-$version
rm -rf "$out"
mkdir -p "$tree"
git ls-files -z --cached --others --exclude-standard |
  tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C "$tree"

(cd "$tree" && DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)}" dpkg-buildpackage -us -uc -b)
lintian --fail-on error,warning --info "$out/kelvox_${version}_${arch}.changes"
echo "packages in $out/:"
ls "$out"/*.deb

if [ "${1:-}" = --test ]; then
  tests/package/check_packages.sh "$out" "$version"
fi
