#!/usr/bin/env bash
# Sets up, builds and runs the main job, the command-line program varizeri, from the repository's
# root with the folders res and writable; arguments are passed on to the program (--help lists them).
# The game server varizeri-server and the enciphering tool encipher_script are built beside it.
# VARIZERI_JOBS limits the build's parallel jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")"
bash ./setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVARIZERI_TESTS=OFF -DVARIZERI_BENCH=OFF >/dev/null
cmake --build build -j"${VARIZERI_JOBS:-$(nproc)}" --target varizeri varizeri-server encipher_script
exec ./build/varizeri --res res --writable writable "$@"
