#!/bin/sh
# Installs every Debian package that building and running Vexora needs; with
# --tests also what the test suite uses (a browser, PHP, MariaDB, Node.js and
# the Node packages of tests/web). Safe to run again: what is present stays.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)

PACKAGES="
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-qpa-plugins ca-certificates
    libcurl4-openssl-dev libsqlite3-dev libpcre2-dev libzip-dev zlib1g-dev
    googletest libgtest-dev libgmock-dev
    cron poppler-utils unrtf antiword catdoc
"
TEST_PACKAGES="
    chromium php-cli php-mysql mariadb-server
    python3-pyftpdlib vsftpd openssh-server openssl bash-completion
"
tests=0
[ "${1:-}" = "--tests" ] && tests=1
wanted=$PACKAGES
if [ "$tests" -eq 1 ]; then
    wanted="$wanted $TEST_PACKAGES"
    # The machine's own Node.js is used when there is one: Debian's would replace it.
    command -v node >/dev/null 2>&1 || wanted="$wanted nodejs"
    command -v npm >/dev/null 2>&1 || wanted="$wanted npm"
fi

missing=""
for p in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi

if [ -n "$missing" ]; then
    echo "setup: installing$missing"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    # The tests start their own FTP and SSH servers; the packages' system
    # services are not started where the package manager would start them.
    policy=/usr/sbin/policy-rc.d
    own_policy=0
    if [ "$tests" -eq 1 ] && [ ! -e "$policy" ]; then
        printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
        $SUDO chmod 755 "$policy"
        own_policy=1
    fi
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -q --no-install-recommends $missing
    if [ "$own_policy" -eq 1 ]; then $SUDO rm -f "$policy"; fi
else
    echo "setup: all packages are installed"
fi

if [ "$tests" -eq 1 ] && [ ! -d "$root/tests/web/node_modules/playwright-core" ]; then
    echo "setup: installing the Node packages of tests/web"
    (cd "$root/tests/web" && npm ci --no-audit --no-fund)
fi
