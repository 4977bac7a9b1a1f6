#!/bin/sh
# A large site: a copy of Debian's rust-doc (about 32,000 pages) as a folder.
#
# 1. Indexing and building: Vexora's unattended run of a folder project that
#    builds the JavaScript engine (its data in parts, the default at this
#    size), against pagefind indexing the same copy; wall time and peak memory
#    of each run, medians, spreads and ratios.
# 2. Searching in headless Chromium (bench/search_speed.mjs): twenty queries
#    typical for the site, the first after loading the page included, on
#    Vexora's engine over loopback HTTP and from file://, and on a search page
#    over pagefind's JavaScript API over loopback HTTP (pagefind cannot search
#    from file://); time from submit to the results drawn, and the bytes
#    each search loads. Both are served as Debian's Apache serves files by
#    default (bench/serve_gzip.py: text and scripts compressed); Vexora's also
#    uncompressed.
# 3. PHP (bench/large_site_php.mjs): the PHP engine in parts and the PHP engine
#    over MariaDB (installed through installdb.php) answering the same queries
#    under `php -S` with memory_limit=128M; time per query and peak memory.
#
#   bench/large_site.sh                3 runs of each side
#   RUNS=5 bench/large_site.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-3}
work="$root/build/bench/large-site"
mkdir -p "$work"
"$root/scripts/build.sh" > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
program="$root/build/vexora"

. "$root/bench/search_tools.sh"
install_search_tools "rust-doc time php-cli php-mysql mariadb-server"

site="$work/site"
if [ ! -f "$work/.site-complete" ]; then
    rm -rf "$site"
    cp -R /usr/share/doc/rust-doc/html "$site"
    touch "$work/.site-complete"
fi
echo "== rust-doc: $(find "$site" -name '*.html' | wc -l) pages, $(du -sk "$site" | cut -f1) KB"

home="$work/home"
out="$work/out"
# One run of each side; prints "seconds peak-KB". Each starts from the copy
# alone, without pagefind's index or search page of an earlier run.
vexora_run() {
    rm -rf "$home" "$out" "$site/pagefind" "$site/pagefind-search.html"
    mkdir -p "$home/Projects/rust" "$out"
    printf '[Files]\nOneFolderUrl=%s/\n[Output]\nOutputPath=%s/\n' "$site" "$out" > "$home/Projects/rust/Options.ini"
    VEXORA_HOME="$home" XDG_CONFIG_HOME="$work/config" VEXORA_RESOURCES="$root/build/share/vexora" \
        /usr/bin/time -f '%e %M' -o "$work/time.txt" "$program" --headless -i:rust > "$work/vexora.log" 2>&1
    grep -q 'project "rust" finished' "$work/vexora.log" || { tail -20 "$work/vexora.log" >&2; exit 1; }
    cat "$work/time.txt"
}
pagefind_run() {
    rm -rf "$site/pagefind" "$site/pagefind-search.html"
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "$pagefind" --site "$site" --output-path "$site/pagefind" \
        > "$work/pagefind.log" 2>&1 || { tail -20 "$work/pagefind.log" >&2; exit 1; }
    cat "$work/time.txt"
}
: > "$work/vexora.runs"
: > "$work/pagefind.runs"
i=0
while [ "$i" -lt "$runs" ]; do
    vexora_run >> "$work/vexora.runs"
    pagefind_run >> "$work/pagefind.runs"
    i=$((i + 1))
done
python3 - "$work/vexora.runs" "$work/pagefind.runs" <<'EOF'
import statistics, sys
def load(path):
    rows = [line.split() for line in open(path) if line.strip()]
    return [float(r[0]) for r in rows], [int(r[1]) / 1024 for r in rows]
(vt, vm), (pt, pm) = load(sys.argv[1]), load(sys.argv[2])
def show(name, t, m):
    print(f"{name:9} index and build: median {statistics.median(t):.1f} s (runs {min(t):.1f}-{max(t):.1f}), "
          f"peak memory median {statistics.median(m):.0f} MB (runs {min(m):.0f}-{max(m):.0f})")
show("vexora", vt, vm)
show("pagefind", pt, pm)
print(f"ratio vexora/pagefind: time {statistics.median(vt) / statistics.median(pt):.2f}, "
      f"memory {statistics.median(vm) / statistics.median(pm):.2f}")
EOF
echo "vexora engine: $(du -sk "$out" | cut -f1) KB in $(find "$out" -type f | wc -l) files;" \
    "pagefind index: $(du -sk "$site/pagefind" | cut -f1) KB in $(find "$site/pagefind" -type f | wc -l) files"
grep -E 'is written in parts|too large' "$work/vexora.log" | head -3 || true

# pagefind's search page: a form over its JavaScript API, drawn like Vexora's
# (its own UI waits 300 ms after typing before it searches).
cp "$root/bench/pagefind-search.html" "$site/pagefind-search.html"

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Both engines as a web server with Debian's default compression serves them,
# and Vexora's also from a server that compresses nothing.
vport=$(free_port)
python3 "$root/bench/serve_gzip.py" "$out" "$vport" > "$work/server-vexora.log" 2>&1 &
vserver=$!
pport=$(free_port)
python3 "$root/bench/serve_gzip.py" "$site" "$pport" > "$work/server-pagefind.log" 2>&1 &
pserver=$!
rport=$(free_port)
python3 -m http.server --bind 127.0.0.1 --directory "$out" "$rport" > "$work/server-plain.log" 2>&1 &
rserver=$!
trap 'kill "$vserver" "$pserver" "$rserver" 2>/dev/null || true' EXIT INT TERM
for url in "http://127.0.0.1:$vport/search.html" "http://127.0.0.1:$pport/pagefind-search.html" \
           "http://127.0.0.1:$rport/search.html"; do
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        python3 -c "import urllib.request; urllib.request.urlopen('$url')" 2>/dev/null && break
        sleep 0.5
    done
done

echo
echo "== searching in Chromium (vexora and pagefind compressed as Apache does; vexora-plain uncompressed)"
node "$root/bench/search_speed.mjs" "$root/bench/queries/rust-doc.txt" "$runs" \
    "vexora=http://127.0.0.1:$vport/search.html" "pagefind=http://127.0.0.1:$pport/pagefind-search.html" \
    "vexora-plain=http://127.0.0.1:$rport/search.html" "vexora-file=file://$out/search.html"

echo
echo "== searching in PHP"
VEXORA_BINARY="$program" VEXORA_STAGED_RESOURCES="$root/build/share/vexora" \
    node "$root/bench/large_site_php.mjs" "$site" "$root/bench/queries/rust-doc.txt" "$runs"
