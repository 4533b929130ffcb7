#!/usr/bin/env bash
# The README's recipe for splitting a tree over several workers with GNU parallel gives the
# same bytes as one run over the same files. Two local workers stand for two machines.
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/one/site/sub/deeper" "$work/one/site/.git" "$work/one/site/blog"
for i in $(seq 1 120); do
    printf '<P align="left">page %d</P>\n\n<font face=x>Quorvel</font>\n' "$i" >"$work/one/site/p$i.htm"
    printf '<p>sub %d  with   blanks\n' "$i" >"$work/one/site/sub/q $i.HTML"
    printf '<strong>deep %d</strong>\r\n' "$i" >"$work/one/site/sub/deeper/d$i.html"
done
printf '<p>vcs\n' >"$work/one/site/.git/c.htm"
printf '<p>notes\n' >"$work/one/site/notes.txt"
printf '[Quorvel]\nchkP=1\nchkFONT=1\nchkES=1\nTBreplace=x|Quorvel|Q|\n' >"$work/one/site/.quorvel.ini"
printf '[Quorvel]\nchkStoB=1\nchkBS=1\n' >"$work/one/site/sub/deeper/.quorvel.ini"
cp -a "$work/one" "$work/two"
cp -a "$work/one" "$work/before"

list() { find "$1/site" -type f \( -iname '*.htm' -o -iname '*.html' \) -not -path '*/.*' -print0; }

# One run over every file.
list "$work/one" | "$cli" -q --files-from - -0
# The recipe, with blocks small enough that each worker gets several.
blocks=$(mktemp)
list "$work/two" | parallel --will-cite --pipe --recend '\0' --block 2k -j 2 \
    "echo >>'$blocks'; '$cli' -q --files-from - -0"

[ "$(wc -l <"$blocks")" -ge 4 ] || { echo "the list was not split: $(wc -l <"$blocks") blocks"; exit 1; }
rm -f "$blocks"
if diff -r "$work/one" "$work/before" >/dev/null; then
    echo "the run changed nothing"
    exit 1
fi
diff -r "$work/one" "$work/two" || { echo "the parallel run gave other bytes"; exit 1; }
echo "same bytes over $(list "$work/one" | tr -cd '\0' | wc -c) files"
