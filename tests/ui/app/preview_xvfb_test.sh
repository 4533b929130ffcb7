#!/usr/bin/env bash
# F8 in a real window under a virtual X server, on a desktop of the test's own (XDG folders in a
# scratch folder). With only this program registered for HTML and https, F8 starts nothing:
# no second Quorvel, no browser. With a fake browser registered as the default, F8 hands it the
# preview copy, whose relative picture resolves to the page's own folder. Skipped (77) without
# xvfb-run, xdotool or xdg-utils.
set -uo pipefail
program=$1
for tool in xvfb-run xdotool xdg-settings xdg-mime; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
scratch=$(mktemp -d /tmp/quorvel-preview-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/site/img" "$scratch/data/applications" "$scratch/config"
cp "$program" "$scratch/bin/quorvel"
printf '[Quorvel]\r\nIniDir=%s/site\r\nchkAuto=0\r\nchkES=1\r\n' "$scratch" >"$scratch/bin/quorvel.ini"
printf '<html><head><title>t</title></head>\r\n\r\n<body><img src="img/pic.png"></body></html>\r\n' \
    >"$scratch/site/page.htm"
printf 'PNG' >"$scratch/site/img/pic.png"

# The fake browser: resolves the page's picture against its base and says where it points.
cat >"$scratch/fakebrowser" <<'SCRIPT'
#!/bin/sh
decode() { printf '%b' "$(printf '%s' "$1" | sed 's/%\([0-9A-Fa-f][0-9A-Fa-f]\)/\\x\1/g')"; }
page=$(decode "${1#file://}")
base=$(sed -n 's/.*<base href="\([^"]*\)".*/\1/p' "$page" | head -1)
src=$(sed -n 's/.*<img src="\([^"]*\)".*/\1/p' "$page" | head -1)
picture=$(decode "${base#file://}$src")
{ echo "page=$page"; echo "picture=$picture"; echo "runtime=${XDG_RUNTIME_DIR-unset}"
  [ -f "$picture" ] && echo "resolved"; } >"$(dirname "$0")/browsed.tmp"
mv "$(dirname "$0")/browsed.tmp" "$(dirname "$0")/browsed"
SCRIPT
chmod +x "$scratch/fakebrowser"
entry() { printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s\nMimeType=%s\n' "$2" "$3" "$4" \
    >"$scratch/data/applications/$1"; }
entry org.quorvel.Quorvel.desktop Quorvel "$scratch/bin/quorvel %F" 'text/html;x-scheme-handler/https;'
defaults() {
    printf '[Default Applications]\ntext/html=org.quorvel.Quorvel.desktop\nx-scheme-handler/https=%s\nx-scheme-handler/http=%s\n' \
        "$1" "$1" >"$scratch/config/mimeapps.list"
}

export scratch
env -u XDG_RUNTIME_DIR -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u QT_QPA_PLATFORM \
    HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_DIRS="$scratch/none" XDG_CONFIG_DIRS="$scratch/none" \
    xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
    status=0
    "$scratch/bin/quorvel" "$scratch/site/page.htm" & pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid $pid | head -1)
    [ -n "$window" ] || { echo "FAIL: no window"; kill $pid; exit 1; }
    press() { xdotool windowfocus --sync "$window"; xdotool key "$1"; }

    # Only this program is registered: F8 starts nothing.
    '"$(declare -f defaults)"'
    defaults org.quorvel.Quorvel.desktop
    press F8
    sleep 3
    count=$(pgrep -c -f "^$scratch/bin/quorvel")
    [ "$count" -eq 1 ] || { echo "FAIL: no browser: $count Quorvel processes after F8"; status=1; }
    [ ! -e "$scratch/browsed" ] || { echo "FAIL: no browser, yet something was started"; status=1; }
    grep -q "<base href=" "$scratch/bin/HTMLview.htm" ||
        { echo "FAIL: no preview copy with a base"; status=1; }
    grep -q "^\$" <(tr -d "\r" <"$scratch/bin/HTMLview.htm") ||
        { echo "FAIL: the preview copy was optimized by a second program"; status=1; }

    # A fake browser as the default: F8 reaches it with a copy whose picture resolves.
    printf "[Desktop Entry]\nType=Application\nName=Fake\nExec=%s %%u\n" "$scratch/fakebrowser" \
        >"$scratch/data/applications/fake.desktop"
    defaults fake.desktop
    press F8
    for _ in $(seq 100); do [ -e "$scratch/browsed" ] && break; sleep 0.1; done
    if [ -e "$scratch/browsed" ]; then
        cat "$scratch/browsed"
        grep -qx "page=$scratch/bin/HTMLview.htm" "$scratch/browsed" || { echo "FAIL: another page"; status=1; }
        grep -qx "picture=$scratch/site/img/pic.png" "$scratch/browsed" || { echo "FAIL: wrong picture"; status=1; }
        grep -qx resolved "$scratch/browsed" || { echo "FAIL: the picture does not resolve"; status=1; }
        grep -qx runtime=unset "$scratch/browsed" || { echo "FAIL: the browser got our runtime folder"; status=1; }
    else
        echo "FAIL: the fake browser was not started"; status=1
    fi
    cmp -s <(printf "<html><head><title>t</title></head>\r\n\r\n<body><img src=\"img/pic.png\"></body></html>\r\n") \
        "$scratch/site/page.htm" || { echo "FAIL: the page itself changed"; status=1; }
    kill $pid; wait $pid 2>/dev/null
    [ $status -eq 0 ] && echo "F8 under X: no browser starts nothing, the default browser gets a resolving copy"
    exit $status'
