# Sourced by the benchmarks that search in Chromium against pagefind, with
# $root set: installs the Debian packages named in $1 (a list) together with
# Chromium, Python, Node.js and npm where missing, the tests' Playwright, and
# pagefind from the npm registry into build/bench; sets $pagefind.
install_search_tools() {
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    need=""
    for p in $1 python3 chromium; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need="$need $p"
    done
    command -v node >/dev/null 2>&1 || need="$need nodejs"
    command -v npm >/dev/null 2>&1 || need="$need npm"
    if [ -n "$need" ]; then
        $SUDO apt-get update -q
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $need
    fi
    if [ ! -d "$root/tests/web/node_modules/playwright-core" ]; then
        (cd "$root/tests/web" && npm ci --silent --no-audit --no-fund >/dev/null)
    fi
    if [ ! -x "$root/build/bench/pagefind/node_modules/.bin/pagefind" ]; then
        mkdir -p "$root/build/bench/pagefind"
        (cd "$root/build/bench/pagefind" && npm install --silent --no-audit --no-fund pagefind >/dev/null)
    fi
    pagefind="$root/build/bench/pagefind/node_modules/.bin/pagefind"
}
