#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs the tests; any
# sanitizer finding fails the run. Beside the one-process-per-test run of ctest, the whole suite runs
# once more in one process in a shuffled order, so that a test leaning on another's leftovers fails.
# The storage tests run on SQLite and on a throw-away PostgreSQL cluster that lives in a temporary
# folder for the length of the run. VARIZERI_JOBS limits the build's parallel jobs (default: the
# number of processors).
set -euo pipefail
cd "$(dirname "$0")"
bash ./setup.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVARIZERI_SANITIZE=ON -DVARIZERI_BENCH=ON >/dev/null
cmake --build build-test -j"${VARIZERI_JOBS:-$(nproc)}"

# PostgreSQL refuses to run as root: as root the cluster belongs to the package's "postgres" user.
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
pg_dir=$(mktemp -d /tmp/varizeri-pg-XXXXXX)
as_owner=()
if [ "$(id -u)" = 0 ]; then
    chown postgres "$pg_dir"
    as_owner=(runuser -u postgres --)
fi
stop_postgres() {
    "${as_owner[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$pg_dir"
}
trap stop_postgres EXIT
"${as_owner[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -U postgres -A trust -E UTF8 --no-sync >/dev/null
"${as_owner[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/log" -w \
    -o "-c listen_addresses='' -c unix_socket_directories='$pg_dir' -c max_connections=300" start >/dev/null
export VARIZERI_TEST_POSTGRES="host=$pg_dir dbname=postgres user=postgres"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd build-test

# VARIZERI_SHUFFLE_SEED replays an order (1 to 99999).
seed="${VARIZERI_SHUFFLE_SEED:-$(((RANDOM * 32768 + RANDOM) % 99999 + 1))}"
replay="tests/varizeri_tests --gtest_shuffle --gtest_random_seed=$seed"
echo "shuffled run: $replay (in build-test)"
./tests/varizeri_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >shuffled.log 2>&1 &
shuffled=$!

status=0
ctest --output-on-failure -j"$(nproc)" || status=$?
if wait "$shuffled"; then
    echo "shuffled run with seed $seed passed"
else
    cat shuffled.log
    # The log is long; the failures are repeated last, each from its first finding to its verdict.
    echo "failures of the shuffled run:"
    awk '/: Failure$|ERROR: AddressSanitizer|runtime error:/ {keep = 1}
         keep {print}
         /^\[  FAILED  \]/ {keep = 0}' shuffled.log | tail -n 200
    echo "shuffled run with seed $seed FAILED; replay in build-test: $replay"
    status=1
fi
exit "$status"
