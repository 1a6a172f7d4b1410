#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs the tests; any
# sanitizer finding fails the run.
set -euo pipefail
cd "$(dirname "$0")"
bash ./setup.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVARIZERI_SANITIZE=ON -DVARIZERI_BENCH=ON >/dev/null
cmake --build build-test -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd build-test
ctest --output-on-failure -j"$(nproc)"
