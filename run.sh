#!/usr/bin/env bash
# Sets up, builds and runs the main job, the command-line program varizeri.
set -euo pipefail
cd "$(dirname "$0")"
bash ./setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVARIZERI_TESTS=OFF -DVARIZERI_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target varizeri
exec ./build/varizeri --res res "$@"
