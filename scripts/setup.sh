#!/bin/sh
# Installs every Debian package that building, running and testing Vexora needs.
# Safe to run again: packages already present are left as they are.
set -eu

PACKAGES="
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-qpa-plugins ca-certificates
    libcurl4-openssl-dev libsqlite3-dev libpcre2-dev
    googletest libgtest-dev libgmock-dev
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    echo "setup: all packages are installed"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi

echo "setup: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
