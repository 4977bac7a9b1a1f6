#!/bin/sh
# Builds the JavaScript search engine of a folder project over a copy of the
# PostgreSQL manual (postgresql-doc-15) with Vexora's unattended run, and
# pagefind's index of the same copy with a small search page over pagefind's
# JavaScript API (its default UI waits 300 ms after typing before it searches,
# which would be timed too). Serves both from 127.0.0.1 and, in headless
# Chromium, times twenty queries typical for the manual on each search page,
# the first query after loading the page included (bench/search_speed.mjs),
# and Vexora's engine opened from file:// as well. Prints the median time per
# engine, the ratios Vexora/pagefind and the bytes each page received.
#
#   bench/search_speed.sh            3 runs per engine
#   RUNS=5 bench/search_speed.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-3}
work="$root/build/bench-search"
mkdir -p "$work"
"$root/scripts/build.sh" > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
program="$root/build/vexora"

. "$root/bench/search_tools.sh"
install_search_tools "postgresql-doc-15"

site="$work/site"
out="$work/out"
home="$work/home"
rm -rf "$site" "$out" "$home"
cp -R /usr/share/doc/postgresql-doc-15/html "$site"
echo "== PostgreSQL manual: $(find "$site" -name '*.html' | wc -l) pages"

# Vexora: index the copy and build the JavaScript engine (ScriptType 0) into $out.
mkdir -p "$home/Projects/search" "$out"
printf '[Files]\nOneFolderUrl=%s/\n[Output]\nOutputPath=%s/\n' "$site" "$out" > "$home/Projects/search/Options.ini"
VEXORA_HOME="$home" XDG_CONFIG_HOME="$work/config" "$program" --headless -i:search > "$work/vexora.log" 2>&1
grep -q 'project "search" finished' "$work/vexora.log" || { tail -20 "$work/vexora.log" >&2; exit 1; }
[ -f "$out/search.html" ] || { echo "no search.html in $out" >&2; exit 1; }
echo "vexora engine: $(du -sk "$out" | cut -f1) KB in $(find "$out" -type f | wc -l) files"

# pagefind: its index inside the copy, and a search page beside it.
"$pagefind" --site "$site" --output-path "$site/pagefind" > "$work/pagefind.log" 2>&1 \
    || { cat "$work/pagefind.log" >&2; exit 1; }
cp "$root/bench/pagefind-search.html" "$site/pagefind-search.html"
echo "pagefind index: $(du -sk "$site/pagefind" | cut -f1) KB in $(find "$site/pagefind" -type f | wc -l) files"

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
vport=$(free_port)
python3 -m http.server --bind 127.0.0.1 --directory "$out" "$vport" > "$work/server-vexora.log" 2>&1 &
vserver=$!
pport=$(free_port)
while [ "$pport" = "$vport" ]; do pport=$(free_port); done
python3 -m http.server --bind 127.0.0.1 --directory "$site" "$pport" > "$work/server-pagefind.log" 2>&1 &
pserver=$!
trap 'kill "$vserver" "$pserver" 2>/dev/null || true' EXIT INT TERM
for url in "http://127.0.0.1:$vport/search.html" "http://127.0.0.1:$pport/pagefind-search.html"; do
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        python3 -c "import urllib.request; urllib.request.urlopen('$url')" 2>/dev/null && break
        sleep 0.5
    done
done

node "$root/bench/search_speed.mjs" "$root/bench/queries/postgresql.txt" "$runs" \
    "vexora=http://127.0.0.1:$vport/search.html" "pagefind=http://127.0.0.1:$pport/pagefind-search.html" \
    "vexora-file=file://$out/search.html"
