#!/usr/bin/env bash
# Every option that the program's --help lists is described in its man page: the two are kept
# together.
set -euo pipefail
cli=$1
page=$2
status=0
# The man page's text with its escaped hyphens as plain ones.
text=$(zcat -f "$page" | sed 's/\\-/-/g')
options=$("$cli" --help | grep -oE '(^|[ ,[])--?[A-Za-z0-9][-A-Za-z0-9]*' | sed 's/^[ ,[]//' | sort -u)
[ -n "$options" ] || { echo "no options found in --help"; exit 1; }
for option in $options; do
    grep -qE -- "(^|[^-A-Za-z0-9])${option}([^-A-Za-z0-9]|$)" <<<"$text" ||
        { echo "man page lacks $option"; status=1; }
done
exit $status
