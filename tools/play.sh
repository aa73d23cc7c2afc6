#!/usr/bin/env bash
# Installs what building and running the game needs, builds the game alone
# (its data is committed, no generator runs) and starts it. Extra arguments
# go to the game (see --help). tools/test.sh builds and runs everything else.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOX_TESTS=OFF -DKELVOX_BENCHMARKS=OFF \
  -DKELVOX_TOOLS=OFF
cmake --build build -j"$(nproc)" --target kelvox
exec build/src/kelvox "$@"
