#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/ and runs one target, or all of them, for SECONDS each. The build's parallel jobs and
# the fuzzers running at once are as many as there are processors, or VARIZERI_JOBS.
# New inputs grow build-fuzz/corpus/<target>/ (the committed seeds are only read), findings land in
# build-fuzz/findings/<target>/ and each run's output in build-fuzz/logs/<target>.log. Further
# arguments go to every fuzzer (for example -jobs=2 or -only_ascii=1).
#   usage: fuzz/run.sh TARGET|all SECONDS [libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ $# -lt 2 ] || ! [[ $2 =~ ^[0-9]+$ ]]; then
    echo "usage: fuzz/run.sh TARGET|all SECONDS [libFuzzer options...]" >&2
    exit 2
fi
which=$1
seconds=$2
shift 2
parallel="${VARIZERI_JOBS:-$(nproc)}"

all_targets() {
    sed -n 's/^varizeri_fuzz_target(\([a-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt
}
if [ "$which" = all ]; then
    mapfile -t targets < <(all_targets)
elif all_targets | grep -qx "$which"; then
    targets=("$which")
else
    echo "unknown target '$which'; the targets are:" $(all_targets) >&2
    exit 2
fi

# The project's packages, clang and libFuzzer's runtime.
bash ./setup.sh clang-14 libclang-rt-14-dev

build=$root/build-fuzz
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARIZERI_SANITIZE=ON -DVARIZERI_FUZZ=ON \
    -DVARIZERI_TESTS=OFF -DVARIZERI_BENCH=OFF >/dev/null
cmake --build "$build" -j"$parallel" --target "${targets[@]/#/fuzz_}"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_one() {
    local t=$1
    shift
    local seeds=()
    mkdir -p "$build/corpus/$t" "$build/findings/$t" "$build/logs"
    for d in "fuzz/corpus/$t" "fuzz/regress/$t"; do
        [ -d "$d" ] && seeds+=("$d")
    done
    local options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
                   -artifact_prefix="$build/findings/$t/")
    [ -f "fuzz/dict/$t.dict" ] && options+=(-dict="fuzz/dict/$t.dict")
    "$build/fuzz/fuzz_$t" "${options[@]}" "$@" "$build/corpus/$t" "${seeds[@]}" \
        >"$build/logs/$t.log" 2>&1
}

status=0
running=0
for t in "${targets[@]}"; do
    if [ $running -ge $parallel ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
    echo "fuzzing $t for ${seconds}s"
    run_one "$t" "$@" &
    running=$((running + 1))
done
while [ $running -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done

for t in "${targets[@]}"; do
    # The last count of executed inputs, as a plain run or a -fork run prints it.
    runs=$(sed -n -e 's/^stat::number_of_executed_units: *//p' -e 's/^#\([0-9]*\): cov.*/\1/p' \
        "$build/logs/$t.log" | tail -1)
    found=$(find "$build/findings/$t" -type f | wc -l)
    echo "$t: ${runs:-?} runs, $(find "$build/corpus/$t" -type f | wc -l) corpus files, $found findings"
    [ "$found" -eq 0 ] || status=1
done
exit $status
