#!/bin/sh
# Indexes a real site copy (the HTML manual of postgresql-doc-15, 1,169 pages)
# in the program's window, offscreen, as the toolbar's Index does, and prints
# for each run the longest time the window's event loop was held (the window
# does not redraw and its menus do not open meanwhile), then the median and
# the spread. The target is at most 50 ms; measure it on a quiet machine.
#
#   bench/window_stall.sh            the PostgreSQL manual
#   bench/window_stall.sh FOLDER     another folder
#   RUNS=7 bench/window_stall.sh     more runs (default 5)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
site=${1:-/usr/share/doc/postgresql-doc-15/html}

work="$root/build/bench"
mkdir -p "$work"
"$root/scripts/build.sh" > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
cmake --build "$root/build" --target vexora_window_stall >> "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

if [ ! -d "$site" ] && [ -z "${1:-}" ]; then
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends postgresql-doc-15
fi

stalls=""
i=1
while [ "$i" -le "$runs" ]; do
    out=$("$root/build/vexora_window_stall" "$site" 2>/dev/null)
    stall=$(printf '%s\n' "$out" | sed -n 's/^longest stall: \([0-9]*\) ms$/\1/p')
    run=$(printf '%s\n' "$out" | sed -n 's/^run: \([0-9]*\) ms$/\1/p')
    echo "run $i: longest stall $stall ms, indexing $run ms"
    stalls="$stalls $stall"
    i=$((i + 1))
done
# shellcheck disable=SC2086
printf '%s\n' $stalls | sort -n | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "longest stall: median %s ms, spread %s-%s ms over %d runs (target: at most 50 ms)\n", m, v[1], v[NR], NR }'
