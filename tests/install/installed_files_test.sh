#!/usr/bin/env bash
# The installed tree holds the programs, the desktop entry's pieces and the man pages, and the
# desktop entry names the installed icon and program.
set -euo pipefail
prefix=$1
id=org.quorvel.Quorvel
status=0
expect() { [ -e "$prefix/$1" ] || { echo "missing: $1"; status=1; }; }
for f in bin/quorvel bin/quorvel-cli share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/man/man1/quorvel.1.gz share/man/man1/quorvel-cli.1.gz \
         share/doc/quorvel/copyright share/doc/quorvel/changelog.gz; do
    expect "$f"
done
for size in 16 22 24 32 48 64 128 256; do
    png=share/icons/hicolor/${size}x${size}/apps/$id.png
    expect "$png"
    # A PNG's width and height are big-endian at bytes 16 and 20.
    if [ -e "$prefix/$png" ]; then
        dims=$(od -An -tx1 -j16 -N8 "$prefix/$png" | tr -d ' \n')
        [ "$dims" = "$(printf '%08x%08x' "$size" "$size")" ] ||
            { echo "$png is not ${size}x${size}: $dims"; status=1; }
    fi
done
entry="$prefix/share/applications/$id.desktop"
for line in "Exec=quorvel %F" "Icon=$id" "Categories=Development;WebDevelopment;" "MimeType=text/html;" \
            "GenericName[ru]=Оптимизатор HTML"; do
    grep -qxF "$line" "$entry" || { echo "desktop entry lacks: $line"; status=1; }
done
grep -qF "<release version=\"$("$prefix/bin/quorvel-cli" --version | cut -d' ' -f2)\"" \
    "$prefix/share/metainfo/$id.metainfo.xml" || { echo "metainfo release is not the program's version"; status=1; }
exit $status
