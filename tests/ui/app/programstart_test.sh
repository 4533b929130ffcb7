#!/usr/bin/env bash
# The desktop program from a terminal: --help and --version answer without a display and exit 0,
# and a start without XDG_RUNTIME_DIR prints no runtime-folder warning and leaves no folder in
# the temporary folder. The program is a portable copy in a scratch folder.
set -uo pipefail
program=$1
scratch=$(mktemp -d /tmp/quorvel-start-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 0700 "$scratch/bin" "$scratch/tmp"
cp "$program" "$scratch/bin/quorvel"
status=0
fail() { echo "FAIL: $*"; status=1; }

for option in --help -h --version -v; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$scratch/bin/quorvel" "$option" 2>&1)
    code=$?
    [ "$code" -eq 0 ] || fail "$option exits $code: $out"
    case $option in
    --help | -h) grep -q -- '--version' <<<"$out" || fail "$option prints no option list: $out" ;;
    *) grep -qx 'Quorvel 1\.[0-9]*' <<<"$out" || fail "$option prints: $out" ;;
    esac
done

# A GUI start that ends at once: an unknown option is refused after the application is made.
start() {
    env -u XDG_RUNTIME_DIR TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=offscreen \
        "$scratch/bin/quorvel" --no-such-option 2>&1
}
out=$(start)
grep -q 'XDG_RUNTIME_DIR' <<<"$out" && fail "private work folder: warns: $out"
[ -z "$(ls -A "$scratch/tmp")" ] || fail "private work folder: left $(ls -A "$scratch/tmp")"
chmod 0755 "$scratch/bin"
out=$(start)
grep -q 'XDG_RUNTIME_DIR' <<<"$out" && fail "open work folder: warns: $out"
[ -z "$(ls -A "$scratch/tmp")" ] || fail "open work folder: left $(ls -A "$scratch/tmp")"
[ $status -eq 0 ] && echo "help, version and start without a display or runtime folder: ok"
exit $status
