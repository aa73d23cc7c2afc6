#!/usr/bin/env bash
# Installs the dependencies, builds the game and starts it. Extra arguments
# go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOX_TESTS=OFF -DKELVOX_BENCHMARKS=OFF
cmake --build build -j"$(nproc)" --target kelvox
exec build/src/kelvox "$@"
