#!/usr/bin/env bash
# Fails when a folder includes a folder below it in the README's layout table: each folder may
# include only the folders listed above it there (and itself).
# Usage: includes_test.sh SOURCE_ROOT
set -uo pipefail
root=${1:?source root}
readme="$root/README.md"
mapfile -t layers < <(sed -n '/^## Layout/,/^## [^L]/p' "$readme" | grep -oE '^\| `[a-z0-9_/]+/`' |
                      sed -E 's/^\| `//; s#/`$##')
if [ ${#layers[@]} -lt 2 ]; then
    echo "no layout table found in $readme"
    exit 2
fi
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

status=0
for folder in "${layers[@]}"; do
    [ -d "$root/$folder" ] || continue
    own=${rank[$folder]}
    while IFS= read -r hit; do
        file=${hit%%:*}
        target=$(printf '%s' "$hit" | sed -E 's/.*#include "([^"/]+)\/.*/\1/')
        [ -n "${rank[$target]+set}" ] || continue
        if [ "${rank[$target]}" -gt "$own" ]; then
            echo "${file#"$root"/}: $folder includes $target, which is below it in the layout table"
            status=1
        fi
    done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include "[^"/]+/' "$root/$folder" \
                  --include='*.h' --include='*.cpp' 2>/dev/null)
done
[ $status -eq 0 ] && echo "every include runs down the layout table (${#layers[@]} layers)"
exit $status
