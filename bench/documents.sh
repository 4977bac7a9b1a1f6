#!/bin/sh
# Indexes a folder of real documents with Vexora's unattended run and, as the
# peer, runs a plain shell loop of the same converter commands over the same
# files one after another; prints the median wall time of each, every run, and
# the ratio Vexora/loop.
#
# The documents: the PDF manuals of Debian's texlive-latex-recommended-doc and
# debian-reference-en (fetched with apt-get download and unpacked here, not
# installed), and the chapters of the Debian Reference turned by LibreOffice
# into Word 97 (doc), RTF, docx and odt files. The open formats are read inside
# Vexora; the loop unpacks their text entry with unzip.
#
#   bench/documents.sh           3 runs of each side
#   RUNS=5 bench/documents.sh    more runs
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-3}

work="$root/build/bench/documents"
mkdir -p "$work"
"$root/scripts/build.sh" > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
program="$root/build/vexora"
tools="$root/build/share/vexora/Tools"

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
need=""
for p in time unzip poppler-utils antiword unrtf catdoc libreoffice-writer-nogui; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need="$need $p"
done
if [ -n "$need" ]; then
    $SUDO apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $need
fi

docs="$work/docs"
if [ ! -f "$docs/.complete" ]; then
    rm -rf "$docs" "$work/debs" "$work/unpacked"
    mkdir -p "$docs" "$work/debs" "$work/unpacked"
    (cd "$work/debs" && apt-get download texlive-latex-recommended-doc debian-reference-en > /dev/null)
    for deb in "$work"/debs/*.deb; do dpkg-deb -x "$deb" "$work/unpacked"; done
    i=0
    find "$work/unpacked" -name '*.pdf' | sort | while read -r pdf; do
        i=$((i + 1))
        cp "$pdf" "$docs/$i-$(basename "$pdf")"
    done
    for format in "doc:MS Word 97" "rtf:Rich Text Format" "docx:MS Word 2007 XML" "odt:writer8"; do
        folder="$work/office-${format%%:*}"
        mkdir -p "$folder"
        soffice --headless --infilter="HTML (StarWriter)" --convert-to "$format" --outdir "$folder" \
            "$work"/unpacked/usr/share/debian-reference/*.en.html > "$work/soffice.log" 2>&1
        cp "$folder"/* "$docs/"
    done
    touch "$docs/.complete"
fi
count=$(find "$docs" -type f ! -name '.*' | wc -l)
echo "== $count documents: $(find "$docs" -type f ! -name '.*' | sed 's/.*\.//' | sort | uniq -c | awk '{ printf "%s %s  ", $1, $2 }')"
echo "   $(du -sh "$docs" | cut -f1) in all, $(nproc) cores"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

vexora_run() {
    home="$work/home"
    rm -rf "$home"
    mkdir -p "$home/Projects/bench"
    printf '[Files]\nOneFolderUrl=%s/\n[Index Advanced]\nAutoBuildSearch=0\n' "$docs" \
        > "$home/Projects/bench/Options.ini"
    VEXORA_HOME="$home" XDG_CONFIG_HOME="$work/config" \
        /usr/bin/time -f "%e" -o "$work/time.txt" "$program" --headless -i:bench > "$work/vexora.log" 2>&1
    grep -q 'project "bench" finished' "$work/vexora.log" || { cat "$work/vexora.log" >&2; exit 1; }
    cat "$work/time.txt"
}

# The converter commands of a run, one document after another.
loop() {
    out="$work/loop"
    rm -rf "$out"
    mkdir -p "$out"
    for f in "$docs"/*; do
        case "$f" in
        *.pdf)
            pdfinfo -enc UTF-8 "$f" > /dev/null 2>&1 || true
            pdftotext -enc UTF-8 "$f" "$out/text.txt" 2>/dev/null || true ;;
        *.doc) antiword -m UTF-8.txt "$f" > /dev/null 2>&1 || true ;;
        *.rtf) unrtf -P "$tools/rtf" -t vexoratext --nopict "$f" > /dev/null 2>&1 || true ;;
        *.docx) unzip -p "$f" word/document.xml docProps/core.xml > /dev/null 2>&1 || true ;;
        *.odt) unzip -p "$f" content.xml meta.xml > /dev/null 2>&1 || true ;;
        esac
    done
}

loop_run() {
    start=$(date +%s.%N)
    (cd "$work" && loop)
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", b - a }'
}

: > "$work/v.txt"; : > "$work/l.txt"
i=0
while [ "$i" -lt "$runs" ]; do
    vexora_run >> "$work/v.txt"
    loop_run >> "$work/l.txt"
    i=$((i + 1))
done
indexed=$(grep -o '[0-9]* file(s) have been indexed' "$work/vexora.log" | tail -1)
errors=$(grep -c '^Error' "$work/vexora.log" || true)
v=$(median < "$work/v.txt"); l=$(median < "$work/l.txt")
echo "vexora:            median ${v} s  (runs: $(tr '\n' ' ' < "$work/v.txt")) $indexed, $errors error line(s)"
echo "converter loop:    median ${l} s  (runs: $(tr '\n' ' ' < "$work/l.txt"))"
echo "ratio vexora/loop: $(awk -v a="$v" -v b="$l" 'BEGIN { printf "%.2f", a / b }')"
