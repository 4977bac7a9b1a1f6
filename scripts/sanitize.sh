#!/bin/sh
# Builds the program and its test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/) and runs the whole suite, then builds
# with ThreadSanitizer (build-tsan/) and runs the tests that start threads.
#
#   scripts/sanitize.sh [asan|tsan]    (default: both)
#
# ThreadSanitizer cannot see the hand-offs through Qt's blocking queued calls,
# its mutexes and thread ends: the blocking calls say theirs through
# platform/HandOff.h, and scripts/tsan.supp names the frames of the rest. Any
# other report is a finding. Run it before each stop and say in the issue what it found.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
which=${1:-both}
status=0

configure() {
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS="$2 -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS="$2" \
        -DCMAKE_SHARED_LINKER_FLAGS="$2" -DCMAKE_MODULE_LINKER_FLAGS="$2" >/dev/null
    cmake --build "$1" --parallel
}

if [ "$which" = both ] || [ "$which" = asan ]; then
    configure "$root/build-asan" "-fsanitize=address,undefined -fno-sanitize-recover=undefined"
    # Qt keeps some allocations to the end of the process on purpose.
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    (cd "$root/build-asan" && ctest --output-on-failure --parallel "$(nproc)" --timeout 1800) || status=1
fi

if [ "$which" = both ] || [ "$which" = tsan ]; then
    configure "$root/build-tsan" "-fsanitize=thread"
    # Converters and test servers are started from threaded processes.
    export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp:halt_on_error=1:second_deadlock_stack=1:die_after_fork=0"
    (cd "$root/build-tsan" && ctest --output-on-failure --timeout 1800 \
        -R 'FolderIndexer|FolderProject|WebsiteProject|DirectCrawl|Spider|BuildProject|BuildSearch|HeadlessProgram|AutoRun|MainWindow|DocumentConverters|ChildProcess|Uploads|UploadWindow|ScheduledRun') || status=1
fi
exit $status
