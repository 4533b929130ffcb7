#!/usr/bin/env bash
# The Debian package as the build makes it (cpack -G DEB), checked by lintian: no error, no
# warning, and none of the hardening tags that a build without Debian's flags gets.
set -euo pipefail
cpack=$1
build=$2
scratch=$(mktemp -d /tmp/quorvel-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && "$cpack" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/*.deb)
report=$(lintian --info --display-info "$deb" 2>&1 | grep -v 'running with root privileges' || true)
echo "$report"
if grep -E '^(E|W): |hardening-' <<<"$report" >/dev/null; then
    echo "lintian is not clean on $(basename "$deb")"
    exit 1
fi
echo "lintian: 0 errors, 0 warnings on $(basename "$deb")"
