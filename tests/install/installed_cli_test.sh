#!/usr/bin/env bash
# quorvel-cli run from an installed tree by a user who cannot write its folder finds the
# desktop program's settings in the XDG configuration folder; beside the program they win.
set -euo pipefail
prefix=$1
scratch=$(mktemp -d /tmp/quorvel-installed-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
# A copy under /tmp, so that any user can reach it whatever folder the build is in.
cp -a "$prefix" "$scratch/prefix"
cli="$scratch/prefix/bin/quorvel-cli"
mkdir -p "$scratch/home/.config/quorvel" "$scratch/config/quorvel"
page=$'a\r\n\r\nb\r\n'
printf '[Quorvel]\r\nchkES=1\r\n' >"$scratch/home/.config/quorvel/quorvel.ini"
printf '[Quorvel]\r\nchkES=0\r\n' >"$scratch/config/quorvel/quorvel.ini"

if [ "$(id -u)" -eq 0 ]; then
    # root may write any folder; an ordinary user (nobody) may not write the installed one.
    chown -R 65534:65534 "$scratch/home" "$scratch/config"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    owner=65534:65534
else
    chmod a-w "$scratch/prefix/bin"
    as_user=()
    owner=
fi
status=0
run() { # run NAME EXPECTED ENV...: optimizes a fresh page.html with the environment given
    local name=$1 expected=$2
    shift 2
    local file="$scratch/home/page.html"
    printf '%s' "$page" >"$file"
    [ -z "$owner" ] || chown "$owner" "$file"
    if ! env -i "$@" "${as_user[@]}" "$cli" -q "$file"; then
        echo "$name: quorvel-cli failed"; status=1; return
    fi
    local got
    got=$(od -An -c "$file" | tr -s ' ')
    [ "$got" = "$(printf '%s' "$expected" | od -An -c | tr -s ' ')" ] ||
        { echo "$name: got $got"; status=1; }
}
run "default XDG folder under HOME" $'a\r\nb\r\n' HOME="$scratch/home"
run "XDG_CONFIG_HOME wins over HOME" "$page" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
run "a relative XDG_CONFIG_HOME counts as unset" $'a\r\nb\r\n' HOME="$scratch/home" XDG_CONFIG_HOME=config

# A user who may write the installed folder (root, or an install into the user's own prefix)
# still gets the XDG folders: an installed copy never writes beside itself.
[ -n "$owner" ] || chmod u+w "$scratch/prefix/bin"
user_run=("${as_user[@]}")
as_user=()
# Both settings files, one with each value, so that the defaults cannot pass for either.
run "writable installed folder: XDG under HOME" $'a\r\nb\r\n' HOME="$scratch/home"
run "writable installed folder: XDG_CONFIG_HOME" "$page" HOME="$scratch/home" \
    XDG_CONFIG_HOME="$scratch/config"
as_user=("${user_run[@]}")
[ -n "$owner" ] || chmod a-w "$scratch/prefix/bin"
ls -A "$scratch/prefix/bin" | grep -vxE 'quorvel|quorvel-cli' &&
    { echo "files written beside the program"; status=1; }

# A settings file beside the program makes it portable, even in a read-only folder.
[ -n "$owner" ] || chmod u+w "$scratch/prefix/bin"
printf '[Quorvel]\r\nchkES=0\r\n' >"$scratch/prefix/bin/quorvel.ini"
[ -n "$owner" ] || chmod a-w "$scratch/prefix/bin"
run "portable settings beside the program" "$page" HOME="$scratch/home"
[ -n "$owner" ] || chmod -R u+w "$scratch/prefix"
exit $status
