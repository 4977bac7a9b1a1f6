#!/bin/sh
# Serves a real site copy (the HTML manual of postgresql-doc-15) from local
# web servers on 127.0.0.1 (Python's http.server, one connection per request;
# nginx, which keeps connections open as production servers do; and
# bench/serve_remote.py, which answers each request after 10 ms, as a web host
# some distance away does, on connections kept open) and
# crawls it from its index page with Vexora's
# unattended run (no build, three crawler threads) and with wget's recursive
# download; prints the median wall-time ratio Vexora/wget and the pages each
# reached. The project sets no URL filter words, so that both may reach the
# same pages. After each first crawl Vexora crawls the unchanged site again in
# the same project, asking only for changes (the server answers 304 by file
# time), and the median of those runs is printed as a share of the first.
#
#   bench/crawl_site.sh            3 runs each
#   RUNS=5 bench/crawl_site.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-3}
work="$root/build/bench-crawl"
mkdir -p "$work"
"$root/scripts/build.sh" > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
program="$root/build/vexora"

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
need=""
for p in postgresql-doc-15 time wget python3 nginx-light; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need="$need $p"
done
if [ -n "$need" ]; then
    $SUDO apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $need
fi

site="$work/site"
rm -rf "$site"
cp -R /usr/share/doc/postgresql-doc-15/html "$site"
chmod -R a+rX "$site"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
servers=""
trap 'kill $servers 2>/dev/null || true' EXIT INT TERM
wait_for() {
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        python3 -c "import urllib.request; urllib.request.urlopen('$1')" 2>/dev/null && return 0
        sleep 0.5
    done
    echo "the server at $1 does not answer" >&2
    exit 1
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

home="$work/home"
vexora_run() {
    rm -rf "$home"
    mkdir -p "$home/Projects/crawl"
    # No URL filter words: the default list holds "library", and the manual has
    # an ecpg-library.html that wget fetches.
    printf '[Files]\nOneFolderUrl=%s\n[Index Advanced]\nAutoBuildSearch=0\nUrlFilter=\n' "$start" \
        > "$home/Projects/crawl/Options.ini"
    vexora_crawl
}

# Crawls the project in $home as it stands.
vexora_crawl() {
    VEXORA_HOME="$home" XDG_CONFIG_HOME="$work/config" \
        /usr/bin/time -f "%e" -o "$work/time.txt" "$program" --headless -i:crawl > "$work/vexora.log"
    grep -q 'project "crawl" finished' "$work/vexora.log" || { tail -20 "$work/vexora.log" >&2; exit 1; }
    sed -n 's/.*Indexing finished -  \([0-9]*\) file.*/\1/p' "$work/vexora.log" > "$work/vexora-pages.txt"
    tail -1 "$work/time.txt"
}

wget_run() {
    rm -rf "$work/wget"
    /usr/bin/time -f "%e" -o "$work/time.txt" \
        wget --quiet --recursive --level=inf --no-parent --directory-prefix="$work/wget" "$start" || true
    find "$work/wget" -name '*.html' | wc -l > "$work/wget-pages.txt"
    tail -1 "$work/time.txt"
}

# Runs both crawlers against the server at $start, $runs times each, paired.
compare() {
    echo "== $1: $(find "$site" -name '*.html' | wc -l) pages served at $start"
    : > "$work/v.txt"; : > "$work/w.txt"; : > "$work/r.txt"
    i=0
    while [ "$i" -lt "$runs" ]; do
        vexora_run >> "$work/v.txt"
        vexora_crawl >> "$work/r.txt"
        sed -n 's/^\([0-9]*\) page(s) had not changed.*/\1/p' "$work/vexora.log" > "$work/unchanged.txt"
        wget_run >> "$work/w.txt"
        i=$((i + 1))
    done
    v=$(median < "$work/v.txt"); w=$(median < "$work/w.txt"); r=$(median < "$work/r.txt")
    echo "vexora crawl:       median ${v} s  (runs: $(tr '\n' ' ' < "$work/v.txt")), $(cat "$work/vexora-pages.txt") pages"
    echo "wget --recursive:   median ${w} s  (runs: $(tr '\n' ' ' < "$work/w.txt")), $(cat "$work/wget-pages.txt") pages"
    echo "ratio vexora/wget:  $(awk -v a="$v" -v b="$w" 'BEGIN { printf "%.2f", a / b }')"
    echo "vexora crawl again: median ${r} s  (runs: $(tr '\n' ' ' < "$work/r.txt")), $(cat "$work/vexora-pages.txt") pages, $(cat "$work/unchanged.txt") unchanged"
    echo "share of the first: $(awk -v a="$r" -v b="$v" 'BEGIN { printf "%.0f%%", 100 * a / b }')"
}

port=$(free_port)
python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" > "$work/server.log" 2>&1 &
servers="$!"
start="http://127.0.0.1:$port/index.html"
wait_for "$start"
compare "Python http.server"

# nginx as a site is served: files with their dates, connections kept open.
port=$(free_port)
mkdir -p "$work/nginx"
cat > "$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 64; }
http {
    include /etc/nginx/mime.types;
    access_log off;
    client_body_temp_path $work/nginx;
    server { listen 127.0.0.1:$port; root $site; }
}
CONF
/usr/sbin/nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" > "$work/nginx/out.log" 2>&1 &
servers="$servers $!"
start="http://127.0.0.1:$port/index.html"
wait_for "$start"
compare "nginx"

# A host some distance away: each answer comes 10 ms after its request.
port=$(free_port)
python3 "$root/bench/serve_remote.py" "$site" "$port" 10 > "$work/remote.log" 2>&1 &
servers="$servers $!"
start="http://127.0.0.1:$port/index.html"
wait_for "$start"
compare "a host 10 ms away (bench/serve_remote.py)"
