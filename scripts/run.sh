#!/bin/sh
# Installs what is missing, builds, and runs Vexora: the desktop program when a
# display is present, otherwise the bundled demo project, unattended.
# Arguments are passed to the program (desktop) or ignored (demo).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
program="$root/build/vexora"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$program" "$@"
fi

# No display: index and build the demo site in a scratch home of its own, so the
# user's own projects and settings are left alone.
demo="$root/build/demo"
rm -rf "$demo"
mkdir -p "$demo/home/Projects/demo" "$demo/config" "$demo/output"
cp -R "$root/resources/demo/site" "$demo/site"
sed -e "s|@SITE@|$demo/site/|" -e "s|@OUTPUT@|$demo/output/|" \
    "$root/resources/demo/Options.ini.in" > "$demo/home/Projects/demo/Options.ini"

echo "Running the demo project on the sample site in $demo/site"
status=0
VEXORA_HOME="$demo/home" XDG_CONFIG_HOME="$demo/config" \
    "$program" --headless -i:demo || status=$?

echo
if [ "$status" -eq 0 ]; then
    echo "The demo's search engine is in $demo/output"
    echo "Open $demo/output/search.html in a browser to try it."
else
    echo "The demo did not finish (exit status $status); the lines above say why."
    echo "Its project and log files are in $demo/home"
fi
exit "$status"
