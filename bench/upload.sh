#!/bin/sh
# Uploads to FTP servers on 127.0.0.1 the JavaScript search engine Vexora
# builds of the HTML manual of postgresql-doc-15, and the manual's own folder
# of 1,100 small pages. Vexora sends through its own upload path
# (build/vexora_upload: the transfer manager in passive mode with four
# connections, each kept for the next file, and temporary names renamed when
# complete); the peer is lftp's mirror -R, also passive (its default). The
# servers are pyftpdlib (the test suite's tests/support/ftp_server.py) and,
# when this runs as root, vsftpd. Prints the median wall time of each whole
# process and the ratio Vexora/lftp per folder and server, and then the time
# the upload took inside Vexora (from its start to the end of the last file)
# against lftp's whole process: in the window and after a build the program
# is already running, so that is what its user waits for.
#
#   bench/upload.sh            3 runs each
#   RUNS=5 bench/upload.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-3}
work="$root/build/bench-upload"
rm -rf "$work"
mkdir -p "$work"
"$root/scripts/build.sh" > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
program="$root/build/vexora"
uploader="$root/build/vexora_upload"

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
need=""
for p in postgresql-doc-15 lftp python3-pyftpdlib; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need="$need $p"
done
if [ -n "$need" ]; then
    $SUDO apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $need
fi

# The JavaScript engine of the manual, built by Vexora itself.
manual=/usr/share/doc/postgresql-doc-15/html
home="$work/home"
mkdir -p "$home/Projects/manual" "$work/engine"
printf '[Files]\nOneFolderUrl=%s/\n[Output]\nOutputPath=%s/\n' "$manual" "$work/engine" \
    > "$home/Projects/manual/Options.ini"
VEXORA_HOME="$home" XDG_CONFIG_HOME="$work/config" "$program" --headless -i:manual > "$work/build-engine.log"
pages="$work/pages"
mkdir -p "$pages"
find "$manual" -maxdepth 1 -type f -exec cp {} "$pages" \;

# Two servers: pyftpdlib (Python, one process for all connections) and, when
# this runs as root, vsftpd (one process per connection, as web hosts run),
# both with anonymous or plain logins on 127.0.0.1.
ftproot="$work/ftp"
mkdir -p "$ftproot"
/usr/bin/python3 "$root/tests/support/ftp_server.py" --root "$ftproot" --user bench --password bench \
    > "$work/ftp.out" 2> "$work/ftp.err" &
servers=$!
trap 'kill $servers 2>/dev/null || true' EXIT INT TERM
for _ in 1 2 3 4 5 6 7 8 9 10; do
    grep -q '^port ' "$work/ftp.out" 2>/dev/null && break
    sleep 0.3
done
pyport=$(sed -n 's/^port //p' "$work/ftp.out")

vsport=""
if [ "$(id -u)" -eq 0 ]; then
    dpkg-query -W -f='${Status}' vsftpd 2>/dev/null | grep -q "install ok installed" \
        || DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends vsftpd > /dev/null
    vsroot="$work/vsftpd"
    mkdir -p "$vsroot/root/v" "$vsroot/root/l" "$vsroot/empty"
    chmod 555 "$vsroot/root"; chmod 777 "$vsroot/root/v" "$vsroot/root/l"
    vsport=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    printf 'listen=YES\nlisten_address=127.0.0.1\nlisten_port=%s\nbackground=NO\nanonymous_enable=YES\n%s\n' \
        "$vsport" "no_anon_password=YES" > "$vsroot/vsftpd.conf"
    printf 'anon_root=%s/root\nwrite_enable=YES\nanon_upload_enable=YES\nanon_other_write_enable=YES\n' \
        "$vsroot" >> "$vsroot/vsftpd.conf"
    printf 'local_enable=NO\nxferlog_enable=NO\nseccomp_sandbox=NO\nsecure_chroot_dir=%s/empty\n' \
        "$vsroot" >> "$vsroot/vsftpd.conf"
    /usr/sbin/vsftpd "$vsroot/vsftpd.conf" > "$work/vsftpd.log" 2>&1 &
    servers="$servers $!"
    sleep 0.5
fi

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each run: a server (port, user, password, root on disk) and a folder.
# Wall seconds, to the millisecond, since a start from now_ns.
now_ns() { date +%s%N; }
since() { awk -v a="$1" -v b="$(now_ns)" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }'; }

vexora_run() { # port user password root folder
    rm -rf "$4/v"; mkdir -p "$4/v"; chmod 777 "$4/v"
    start=$(now_ns)
    VEXORA_UPLOAD_PASSWORD=$3 VEXORA_UPLOAD_PASSIVE=1 "$uploader" 127.0.0.1 "$1" "$2" "$5" /v > "$work/vexora.log"
    since "$start"
    first=$(ls "$5" | head -1)
    cmp -s "$5/$first" "$4/v/$first" || { echo "vexora upload differs" >&2; exit 1; }
    sed -n 's/.* \([0-9.]*\) ms in the program$/\1/p' "$work/vexora.log" \
        | awk '{ printf "%.3f\n", $1 / 1000 }' >> "$work/i.txt"
}

lftp_run() { # port user password root folder
    rm -rf "$4/l"; mkdir -p "$4/l"; chmod 777 "$4/l"
    start=$(now_ns)
    lftp -u "$2,$3" -p "$1" -e "set ftp:passive-mode true; mirror -R $5 /l; bye" 127.0.0.1 > "$work/lftp.log" 2>&1
    since "$start"
}

compare() { # label folder server-label port user password root
    : > "$work/v.txt"; : > "$work/l.txt"; : > "$work/i.txt"
    i=0
    while [ "$i" -lt "$runs" ]; do
        vexora_run "$4" "$5" "$6" "$7" "$2" >> "$work/v.txt"
        lftp_run "$4" "$5" "$6" "$7" "$2" >> "$work/l.txt"
        i=$((i + 1))
    done
    v=$(median < "$work/v.txt"); l=$(median < "$work/l.txt"); in=$(median < "$work/i.txt")
    echo "== $1 to $3: $(ls "$2" | wc -l) files, $(du -sh "$2" | cut -f1)"
    echo "vexora upload:   median ${v} s  (runs: $(tr '\n' ' ' < "$work/v.txt"))"
    echo "lftp mirror -R:  median ${l} s  (runs: $(tr '\n' ' ' < "$work/l.txt"))"
    echo "ratio vexora/lftp: $(awk -v a="$v" -v b="$l" 'BEGIN { printf "%.2f", a / b }')"
    echo "  inside vexora: median ${in} s  (runs: $(tr '\n' ' ' < "$work/i.txt")), ratio to lftp's" \
        "process $(awk -v a="$in" -v b="$l" 'BEGIN { printf "%.2f", a / b }')"
}

for what in engine pages; do
    if [ "$what" = engine ]; then label="JavaScript search engine of the PostgreSQL manual"; folder="$work/engine"
    else label="the manual's pages (many small files)"; folder="$pages"; fi
    compare "$label" "$folder" pyftpdlib "$pyport" bench bench "$ftproot"
    [ -n "$vsport" ] && compare "$label" "$folder" vsftpd "$vsport" anonymous bench "$vsroot/root"
done
