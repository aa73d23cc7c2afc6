#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOX_TESTS=ON -DKELVOX_BENCHMARKS=ON \
  -DKELVOX_TOOLS=ON
cmake --build build -j"$(nproc)"
# The format check keeps the tree in the project's style.
tools/check-format.sh
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600
