#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test, then
# builds the Debian packages and tries them.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOX_TESTS=ON -DKELVOX_BENCHMARKS=ON \
  -DKELVOX_TOOLS=ON
cmake --build build -j"$(nproc)"
# The format check keeps the tree in the project's style.
tools/check-format.sh
(cd build && ctest --output-on-failure -j"$(nproc)" --timeout 600)
# The Debian packages: built, checked by lintian, installed, started and
# purged again. Installing into the system needs root, as CI has.
if [ "$(id -u)" -eq 0 ]; then
  tools/package.sh --test
else
  echo "test.sh: not root, so the packages are not installed and tried (tools/package.sh --test)"
fi
