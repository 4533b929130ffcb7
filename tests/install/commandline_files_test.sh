#!/usr/bin/env bash
# `quorvel FILE...` as a file manager starts it, in a real window under a virtual X server: two
# pages named relative to the current folder, with AutoStart on, wait for the question that
# names their number, and after Yes (Return) run as the batch, each optimized and saved. The
# program is a portable copy in a scratch folder, so that its settings and work files stay
# there; the batch's closing notice would wait for a click, so the program is ended once both
# pages are saved. Skipped (77) without xvfb-run or xdotool.
set -euo pipefail
program=$1
for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
scratch=$(mktemp -d /tmp/quorvel-files-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cp "$program" "$scratch/quorvel"
printf '[Quorvel]\r\nIniDir=%s\r\nchkAuto=1\r\nchkES=1\r\n' "$scratch" >"$scratch/quorvel.ini"
mkdir "$scratch/site"
for page in one.htm two.htm; do printf 'a\r\n\r\n%s\r\n' "$page" >"$scratch/site/$page"; done

cd "$scratch/site"
export scratch
env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
    saved() { [ "$(cat "$1")" = "$(printf "a\r\n%s\r" "$1")" ]; }
    "$scratch/quorvel" one.htm two.htm & pid=$!
    # The question box is the window titled "Quorvel" alone (the main one shows the version).
    question=
    for _ in $(seq 200); do
        for w in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
            [ "$(xdotool getwindowname "$w")" = Quorvel ] && question=$w
        done
        [ -n "$question" ] && break
        sleep 0.1
    done
    [ -n "$question" ] || { echo "no question appeared"; kill $pid; exit 1; }
    sleep 0.5
    if saved one.htm || saved two.htm; then echo "saved before the answer"; kill $pid; exit 1; fi
    xdotool windowfocus --sync "$question"; xdotool key Return
    for _ in $(seq 300); do
        if saved one.htm && saved two.htm; then
            echo "both pages optimized and saved after Yes"
            kill $pid; exit 0
        fi
        kill -0 $pid 2>/dev/null || { echo "quorvel ended early"; exit 1; }
        sleep 0.1
    done
    echo "not saved:"; od -c one.htm two.htm; kill $pid; exit 1'
