#!/bin/sh
# Builds the fuzz targets of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs each under libFuzzer.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS is the time per target (default 60; an hour is 3600), TARGET names such
# as writers_fuzz (default: all). The kept corpus tests/fuzz/corpus/TARGET, which
# the test suite replays, is then made anew as the smallest set of inputs that
# reach all the code the run reached. An input that crashes a target is kept in
# tests/fuzz/crashes/; once the fault is mended it moves to
# tests/fuzz/regressions/TARGET, which the suite replays too. An input that takes
# more than FUZZ_TIMEOUT seconds (default 10) counts as a hang; on a busy machine
# give it more. Needs clang (Debian's clang package).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=$*
if [ -z "$targets" ]; then
    for source in "$root"/tests/fuzz/*_fuzz.cpp; do
        targets="$targets $(basename "$source" .cpp)"
    done
fi

build=$root/build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEXORA_FUZZ=ON -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" --target $targets

mkdir -p "$root/tests/fuzz/crashes"
status=0
for target in $targets; do
    kept=$root/tests/fuzz/corpus/$target
    work=$build/work/$target
    mkdir -p "$kept" "$work"
    echo "fuzz: $target for $seconds s"
    if ! "$build/tests/$target" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$root/tests/fuzz/crashes/$target-" "$work" "$kept" \
        >"$build/$target.log" 2>&1; then
        echo "fuzz: $target found a fault, see $build/$target.log and tests/fuzz/crashes/"
        status=1
    fi
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|^#[0-9]+ *DONE" "$build/$target.log" || true
    smallest=$build/smallest/$target
    rm -rf "$smallest"
    mkdir -p "$smallest"
    "$build/tests/$target" -merge=1 "$smallest" "$kept" "$work" >"$build/$target.merge.log" 2>&1
    rm -rf "$kept"
    mv "$smallest" "$kept"
    echo "fuzz: $target keeps $(ls "$kept" | wc -l) inputs"
done
exit $status
