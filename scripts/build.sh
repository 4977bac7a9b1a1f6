#!/bin/sh
# Installs what is missing, then configures and builds Vexora in build/.
# Extra arguments go to the CMake configure step (for example -DVEXORA_WERROR=ON).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$root/build" --parallel
