#!/bin/sh
# How often the search engines put the page a visitor looks for first, and
# among the first five. For each corpus, a Debian documentation package's
# HTML pages are copied into build/bench-relevance/CORPUS/site; one Vexora
# folder project indexes the copy, and its JavaScript engine, its PHP engine
# and its PHP engine over MySQL are built from that one index; pagefind
# indexes the same copy and answers through bench/pagefind-search.html. Each
# engine is served from 127.0.0.1 and asked, in headless Chromium, the
# known-item queries of bench/relevance/CORPUS.tsv (bench/relevance.mjs).
# Prints success@1 and success@5 per corpus and engine; the rank of the
# first answer per query and engine goes to build/bench-relevance/CORPUS-detail.txt.
#
#   bench/relevance.sh                      all corpora, all engines
#   CORPORA="postgresql cmake" bench/relevance.sh
#   ENGINES="vexora-js pagefind" bench/relevance.sh
#   VEXORA_BUILD=DIR bench/relevance.sh     the vexora program of DIR, no build
#
# Corpora: postgresql (postgresql-doc-15), cmake (cmake-doc), python
# (python3.11-doc). Engines: vexora-js, vexora-php, vexora-mysql (needs
# mariadbd and PHP's mysqli; left out with a note without them), pagefind.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work="$root/build/bench-relevance"
corpora=${CORPORA:-postgresql cmake python}
engines=${ENGINES:-vexora-js vexora-php vexora-mysql pagefind}
mkdir -p "$work"
started=$(date +%s)

if [ -n "${VEXORA_BUILD:-}" ]; then
    program="$VEXORA_BUILD/vexora"
else
    "$root/scripts/build.sh" > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
    program="$root/build/vexora"
fi
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

has() { case " $engines " in *" $1 "*) return 0 ;; esac; return 1; }

packages=""
for corpus in $corpora; do
    case $corpus in
        postgresql) packages="$packages postgresql-doc-15" ;;
        cmake) packages="$packages cmake-doc" ;;
        python) packages="$packages python3.11-doc" ;;
        *) echo "unknown corpus: $corpus (postgresql, cmake, python)" >&2; exit 2 ;;
    esac
done
for engine in $engines; do
    case $engine in
        vexora-js | pagefind) ;;
        vexora-php | vexora-mysql) packages="$packages php-cli" ;;
        *) echo "unknown engine: $engine (vexora-js, vexora-php, vexora-mysql, pagefind)" >&2; exit 2 ;;
    esac
done
. "$root/bench/search_tools.sh"
install_search_tools "$packages"

# The folder of a package's HTML pages: the shortest .../html holding an index.html.
html_folder() {
    dpkg -L "$1" | grep '/html/index\.html$' | awk '{ print length($0) "\t" $0 }' | sort -n | head -1 \
        | cut -f2 | sed 's|/index\.html$||'
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

pids=""
dbdir=""
dbpid=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    if [ -n "$dbpid" ]; then
        kill "$dbpid" 2>/dev/null || true
        wait "$dbpid" 2>/dev/null || true
    fi
    [ -z "$dbdir" ] || rm -rf "$dbdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A server of its own for the PHP engine over MySQL: a data folder and a
# socket in a temporary folder, no network; each corpus has its database.
if has vexora-mysql; then
    if ! command -v mariadbd >/dev/null 2>&1 || ! command -v mariadb-install-db >/dev/null 2>&1; then
        echo "vexora-mysql left out: mariadbd is not installed (apt-get install mariadb-server php-mysql)"
        engines=$(echo " $engines " | sed 's/ vexora-mysql / /')
    elif ! php -r 'exit(class_exists("mysqli") ? 0 : 1);'; then
        echo "vexora-mysql left out: PHP has no mysqli (apt-get install php-mysql)"
        engines=$(echo " $engines " | sed 's/ vexora-mysql / /')
    else
        dbdir=$(mktemp -d "${TMPDIR:-/tmp}/vexora-relevance.XXXXXX")
        if [ "$(id -u)" -eq 0 ]; then asroot="--user=root"; else asroot=""; fi
        # shellcheck disable=SC2086
        mariadb-install-db --no-defaults --datadir="$dbdir/data" --auth-root-authentication-method=normal \
            --skip-test-db $asroot > "$work/mariadb-install.log" 2>&1 \
            || { cat "$work/mariadb-install.log" >&2; exit 1; }
        # shellcheck disable=SC2086
        mariadbd --no-defaults --datadir="$dbdir/data" --socket="$dbdir/db.sock" --skip-networking \
            --skip-log-bin --innodb-buffer-pool-size=64M --pid-file="$dbdir/db.pid" $asroot \
            > "$work/mariadb.log" 2>&1 &
        dbpid=$!
        for _ in $(seq 100); do
            mariadb --no-defaults -S "$dbdir/db.sock" -uroot -e 'SELECT 1' > /dev/null 2>&1 && break
            kill -0 "$dbpid" 2>/dev/null || { cat "$work/mariadb.log" >&2; exit 1; }
            sleep 0.2
        done
        mariadb --no-defaults -S "$dbdir/db.sock" -uroot -e 'SELECT 1' > /dev/null
    fi
fi

wait_for() {
    for _ in $(seq 40); do
        python3 -c "import urllib.request; urllib.request.urlopen('$1')" 2>/dev/null && return 0
        sleep 0.25
    done
    echo "nothing answers at $1" >&2
    return 1
}

for corpus in $corpora; do
    case $corpus in
        postgresql) package=postgresql-doc-15 ;;
        cmake) package=cmake-doc ;;
        python) package=python3.11-doc ;;
    esac
    html=$(html_folder "$package")
    [ -d "$html" ] || { echo "$package: no HTML folder found" >&2; exit 1; }
    dir="$work/$corpus"
    site="$dir/site"
    home="$dir/home"
    rm -rf "$dir"
    mkdir -p "$site"
    # Only the pages: both engines search HTML, and the packages' page
    # sources (_sources/*.txt) would otherwise be searched by Vexora alone.
    (cd "$html" && find . -name '*.html' -print0 | tar --null -T - -cf -) | (cd "$site" && tar -xf -)
    pages=$(find "$site" -name '*.html' | wc -l)
    echo "== $corpus: $pages pages from $html"

    vexora() {
        VEXORA_HOME="$home" XDG_CONFIG_HOME="$dir/config" "$program" "$@"
    }
    addresses=""
    if has vexora-js || has vexora-php || has vexora-mysql; then
        vexora new rel --folder="$site" --output="$dir/vexora-js" --engine=js > "$dir/vexora.log" 2>&1
        t0=$(date +%s)
        vexora run rel >> "$dir/vexora.log" 2>&1 || { tail -20 "$dir/vexora.log" >&2; exit 1; }
        echo "vexora: $(grep -o 'indexed [0-9]* files, [0-9]* errors' "$dir/vexora.log" | tail -1)" \
            "in $(($(date +%s) - t0)) s"
        if has vexora-js; then
            port=$(free_port)
            python3 -m http.server --bind 127.0.0.1 --directory "$dir/vexora-js" "$port" \
                > "$dir/server-js.log" 2>&1 &
            pids="$pids $!"
            wait_for "http://127.0.0.1:$port/search.html"
            addresses="$addresses vexora-js=http://127.0.0.1:$port/search.html"
        fi
        if has vexora-php; then
            vexora set rel Script ScriptType 2
            vexora set rel Output OutputPath "$dir/vexora-php/"
            vexora build rel >> "$dir/vexora.log" 2>&1 || { tail -20 "$dir/vexora.log" >&2; exit 1; }
            port=$(free_port)
            php -S "127.0.0.1:$port" -t "$dir/vexora-php" > "$dir/server-php.log" 2>&1 &
            pids="$pids $!"
            wait_for "http://127.0.0.1:$port/search.php"
            addresses="$addresses vexora-php=http://127.0.0.1:$port/search.php"
        fi
        if has vexora-mysql; then
            vexora set rel Script ScriptType 2
            vexora set rel Script UseDatabaseSearch 1
            vexora set rel Script DatabaseType 1
            vexora set rel Script MySQLHost "localhost:$dbdir/db.sock"
            vexora set rel Script MySQLDatabase "VxrRelevance_$corpus"
            vexora set rel Output OutputPath "$dir/vexora-mysql/"
            vexora build rel >> "$dir/vexora.log" 2>&1 || { tail -20 "$dir/vexora.log" >&2; exit 1; }
            (cd "$dir/vexora-mysql" && php installdb.php) > "$dir/installdb.log" 2>&1 \
                || { tail -20 "$dir/installdb.log" >&2; exit 1; }
            port=$(free_port)
            php -S "127.0.0.1:$port" -t "$dir/vexora-mysql" > "$dir/server-mysql.log" 2>&1 &
            pids="$pids $!"
            wait_for "http://127.0.0.1:$port/search.php"
            addresses="$addresses vexora-mysql=http://127.0.0.1:$port/search.php"
        fi
    fi
    if has pagefind; then
        t0=$(date +%s)
        "$pagefind" --site "$site" --output-path "$site/pagefind" > "$dir/pagefind.log" 2>&1 \
            || { cat "$dir/pagefind.log" >&2; exit 1; }
        echo "pagefind: $(grep -o 'Indexed [0-9]* pages' "$dir/pagefind.log" | tail -1) in $(($(date +%s) - t0)) s"
        cp "$root/bench/pagefind-search.html" "$site/pagefind-search.html"
        port=$(free_port)
        python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" > "$dir/server-pagefind.log" 2>&1 &
        pids="$pids $!"
        wait_for "http://127.0.0.1:$port/pagefind-search.html"
        addresses="$addresses pagefind=http://127.0.0.1:$port/pagefind-search.html"
    fi

    # shellcheck disable=SC2086
    node "$root/bench/relevance.mjs" "$corpus" "$root/bench/relevance/$corpus.tsv" "$work" "$site" $addresses
    for log in "$dir"/server-php.log "$dir"/server-mysql.log; do
        if [ -f "$log" ] && grep -q 'PHP \(Warning\|Fatal\|Notice\)' "$log"; then
            echo "$(basename "$log" .log): $(grep -c 'PHP \(Warning\|Fatal\|Notice\)' "$log") PHP warnings or errors, see $log"
        fi
    done
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    pids=""
done

echo
# shellcheck disable=SC2086
node "$root/bench/relevance.mjs" --table "$work" $corpora
echo "details: $work/CORPUS-detail.txt; $(($(date +%s) - started)) s in all"
