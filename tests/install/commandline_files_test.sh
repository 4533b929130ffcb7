#!/usr/bin/env bash
# `quorvel FILE...` as a file manager starts it: two pages named relative to the current folder
# run as the batch when AutoStart is on, each optimized and saved. The program is a portable
# copy in a scratch folder, so that its settings and work files stay there; the batch's closing
# notice would wait for a click, so the program is ended once both pages are saved.
set -euo pipefail
program=$1
scratch=$(mktemp -d /tmp/quorvel-files-XXXXXX)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
cp "$program" "$scratch/quorvel"
printf '[Quorvel]\r\nIniDir=%s\r\nchkAuto=1\r\nchkES=1\r\n' "$scratch" >"$scratch/quorvel.ini"
mkdir "$scratch/site"
for page in one.htm two.htm; do printf 'a\r\n\r\n%s\r\n' "$page" >"$scratch/site/$page"; done

cd "$scratch/site"
QT_QPA_PLATFORM=offscreen "$scratch/quorvel" one.htm two.htm &
pid=$!
saved() { [ "$(cat "$1")" = "$(printf 'a\r\n%s\r' "$1")" ]; }
for _ in $(seq 300); do
    if saved one.htm && saved two.htm; then
        echo "both pages optimized and saved"
        exit 0
    fi
    kill -0 "$pid" 2>/dev/null || { echo "quorvel ended early"; pid=; exit 1; }
    sleep 0.1
done
echo "not saved:"; od -c one.htm two.htm
exit 1
