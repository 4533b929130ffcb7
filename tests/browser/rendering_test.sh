#!/usr/bin/env bash
# Renders the fixture pages in headless Chromium before and after a run with every switch on,
# and compares what a reader sees: the rendering mode, the text of every pre and textarea, and
# the style sheets that apply. With protections on nothing of it may change; with them off the
# same pages must show the breakage (so that the comparison can fail).
# Usage: rendering_test.sh QUORVEL_CLI PAGES_DIR PROBE_HTML (ctest runs it; exits 77 without chromium)
set -uo pipefail
cli=${1:?quorvel-cli} pages=${2:?pages} probe=${3:?probe}
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
    echo "skipped: chromium is not installed (scripts/setup.sh installs it)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$pages" "$work/before"
settings="$work/every-switch.ini"
{
    echo "[Quorvel]"
    for key in chkP chkPe chkLIe chkNBSP chkFONT chkFACE chkQuot chkComment chkES chkBS chkStoB \
               chkEMtoI chkBQtoUL chkJa chkScroll; do
        echo "$key=1"
    done
} >"$settings"

# Optimizes the pages into folder $1 with Protect=$2, beside copies of the style sheets.
optimize() {
    mkdir -p "$work/$1"
    cp "$work/before/"*.css "$work/$1/"
    "$cli" -q --settings "$settings" --set "Protect=$2" -o "$work/$1/" "$work/before/"*.html ||
        { echo "quorvel-cli failed for Protect=$2"; exit 1; }
}
# What the browser shows of every page of folder $1, one JSON line per page.
render() {
    cp "$probe" "$work/$1/probe.html"
    local list
    list=$(cd "$work/$1" && ls *.html | grep -v '^probe.html$' | paste -sd, -)
    timeout 120 "$browser" --headless --no-sandbox --disable-gpu --allow-file-access-from-files \
        --user-data-dir="$work/profile" --virtual-time-budget=20000 \
        --dump-dom "file://$work/$1/probe.html#$list" 2>/dev/null |
        sed -n '/<pre id="out">/,/<\/pre>/p' | sed 's/.*<pre id="out">//; s/<\/pre>.*//' | grep -v '^$'
}
optimize on 1
optimize off 0
render before >"$work/before.jsonl"
render on >"$work/on.jsonl"
render off >"$work/off.jsonl"
count=$(wc -l <"$work/before.jsonl")
if [ "$count" -ne "$(ls "$pages"/*.html | wc -l)" ]; then
    echo "the browser reported $count pages of $(ls "$pages"/*.html | wc -l)"
    exit 1
fi
status=0
if ! diff "$work/before.jsonl" "$work/on.jsonl"; then
    echo "with Protect=1 the pages above render differently"
    status=1
fi
# Each construct that protections keep must show its breakage without them.
for page in case-pre case-textarea case-conditional case-doctype case-face-in-word; do
    a=$(grep "\"page\":\"$page.html\"" "$work/before.jsonl")
    b=$(grep "\"page\":\"$page.html\"" "$work/off.jsonl")
    if [ -z "$a" ] || [ "$a" = "$b" ]; then
        echo "with Protect=0 $page.html renders as before: the comparison would not notice it"
        status=1
    fi
done
changed=$(diff "$work/before.jsonl" "$work/off.jsonl" | grep -c '^>')
echo "$count pages compared; with Protect=0, $changed of them render differently"
exit $status
