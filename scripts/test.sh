#!/bin/sh
# Installs what is missing, builds with warnings as errors, and runs every test.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" --tests -DVEXORA_WERROR=ON
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
