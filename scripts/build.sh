#!/bin/sh
# Installs what is missing, then configures and builds Vexora in build/.
# Extra arguments go to the CMake configure step (for example -DVEXORA_WERROR=ON);
# a first argument --tests also installs what the test suite needs.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = "--tests" ]; then
    shift
    "$root/scripts/setup.sh" --tests
else
    "$root/scripts/setup.sh"
fi
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$root/build" --parallel
