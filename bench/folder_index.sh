#!/bin/sh
# Indexes a real site copy (the HTML manual of postgresql-doc-15) with Vexora's
# unattended run and with the static search indexer pagefind, and prints the
# median wall-time ratio Vexora/pagefind, Vexora's peak resident memory and the
# time of a second Vexora run in which nothing changed. Then it indexes and
# builds the JavaScript search engine in one run and compares that, time and
# peak memory, with pagefind, which also writes its search bundle.
#
#   bench/folder_index.sh            the PostgreSQL manual (1,169 pages)
#   bench/folder_index.sh --large    also the Rust documentation of rust-doc
#   RUNS=5 bench/folder_index.sh     more runs per figure (default 3)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-3}
large=0
[ "${1:-}" = "--large" ] && large=1

work="$root/build/bench"
mkdir -p "$work"
"$root/scripts/build.sh" > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
program="$root/build/vexora"

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
need=""
for p in postgresql-doc-15 time; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need="$need $p"
done
if [ "$large" -eq 1 ]; then
    dpkg-query -W -f='${Status}' rust-doc 2>/dev/null | grep -q "install ok installed" || need="$need rust-doc"
fi
if [ -n "$need" ]; then
    $SUDO apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $need
fi
if [ ! -x "$work/pagefind/node_modules/.bin/pagefind" ]; then
    mkdir -p "$work/pagefind"
    (cd "$work/pagefind" && npm install --silent --no-audit --no-fund pagefind >/dev/null)
fi
pagefind="$work/pagefind/node_modules/.bin/pagefind"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# vexora_run SITE FRESH [BUILD]: one unattended run of a folder project over
# SITE; prints "seconds kilobytes". FRESH=1 starts from an empty project;
# BUILD=1 also builds the JavaScript search engine into $work/out.
vexora_run() {
    home="$work/home"
    if [ "$2" -eq 1 ]; then
        rm -rf "$home" "$work/out"
        mkdir -p "$home/Projects/bench" "$work/out"
        if [ "${3:-0}" -eq 1 ]; then
            printf '[Files]\nOneFolderUrl=%s/\n[Output]\nOutputPath=%s/\n' "$1" "$work/out" \
                > "$home/Projects/bench/Options.ini"
        else
            printf '[Files]\nOneFolderUrl=%s/\n[Index Advanced]\nAutoBuildSearch=0\n' "$1" \
                > "$home/Projects/bench/Options.ini"
        fi
    fi
    VEXORA_HOME="$home" XDG_CONFIG_HOME="$work/config" \
        /usr/bin/time -f "%e %M" -o "$work/time.txt" "$program" --headless -i:bench > "$work/vexora.log"
    grep -q 'project "bench" finished' "$work/vexora.log" || { cat "$work/vexora.log" >&2; exit 1; }
    cat "$work/time.txt"
}

pagefind_run() {
    rm -rf "$work/pagefind-out"
    /usr/bin/time -f "%e %M" -o "$work/time.txt" \
        "$pagefind" --site "$1" --output-path "$work/pagefind-out" > "$work/pagefind.log" 2>&1
    cat "$work/time.txt"
}

bench_site() {
    name=$1
    source=$2
    site="$work/site-$name"
    rm -rf "$site"
    cp -R "$source" "$site"
    pages=$(find "$site" -name '*.html' | wc -l)
    echo "== $name: $pages pages in $site"

    : > "$work/v.txt"; : > "$work/p.txt"; : > "$work/u.txt"; : > "$work/m.txt"
    : > "$work/b.txt"; : > "$work/bm.txt"; : > "$work/pm.txt"
    i=0
    while [ "$i" -lt "$runs" ]; do
        vexora_run "$site" 1 > "$work/r.txt"
        awk '{ print $1 }' "$work/r.txt" >> "$work/v.txt"
        awk '{ print $2 }' "$work/r.txt" >> "$work/m.txt"
        vexora_run "$site" 0 | awk '{ print $1 }' >> "$work/u.txt"
        vexora_run "$site" 1 1 > "$work/r.txt"
        awk '{ print $1 }' "$work/r.txt" >> "$work/b.txt"
        awk '{ print $2 }' "$work/r.txt" >> "$work/bm.txt"
        pagefind_run "$site" > "$work/r.txt"
        awk '{ print $1 }' "$work/r.txt" >> "$work/p.txt"
        awk '{ print $2 }' "$work/r.txt" >> "$work/pm.txt"
        i=$((i + 1))
    done
    v=$(median < "$work/v.txt"); p=$(median < "$work/p.txt"); u=$(median < "$work/u.txt")
    m=$(sort -n "$work/m.txt" | tail -1)
    echo "vexora first run:      median ${v} s  (runs: $(tr '\n' ' ' < "$work/v.txt"))"
    echo "pagefind:              median ${p} s  (runs: $(tr '\n' ' ' < "$work/p.txt"))"
    echo "ratio vexora/pagefind: $(awk -v a="$v" -v b="$p" 'BEGIN { printf "%.2f", a / b }')"
    echo "vexora peak memory:    $((m / 1024)) MB"
    echo "unchanged second run:  median ${u} s = $(awk -v a="$u" -v b="$v" 'BEGIN { printf "%.1f", 100 * a / b }')% of the first"
    b=$(median < "$work/b.txt")
    bm=$(sort -n "$work/bm.txt" | tail -1); pm=$(sort -n "$work/pm.txt" | tail -1)
    echo "vexora index + build:  median ${b} s  (runs: $(tr '\n' ' ' < "$work/b.txt"))"
    echo "ratio (index + build)/pagefind: $(awk -v a="$b" -v b="$p" 'BEGIN { printf "%.2f", a / b }')"
    echo "peak memory, index + build: vexora $((bm / 1024)) MB, pagefind $((pm / 1024)) MB, ratio $(awk -v a="$bm" -v b="$pm" 'BEGIN { printf "%.2f", a / b }')"
}

bench_site postgresql /usr/share/doc/postgresql-doc-15/html
if [ "$large" -eq 1 ]; then
    bench_site rust /usr/share/doc/rust-doc/html
fi
