#!/usr/bin/env bash
# Installs the Debian packages that building, testing and packaging need, when any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev qt6-translations-l10n fonts-dejavu-core
          desktop-file-utils appstream dpkg-dev file
          lintian # the package's check
          xdg-utils xvfb xauth xdotool # the default browser; the preview's test in a real window
          libsimdjson-dev # the engine: its UTF-8 validator
          locales libc-l10n # the C library's messages in Russian (error reasons)
          nlohmann-json3-dev libdtl-dev patch # the report's JSON, the diff; patch tests it
          minify # the batch benchmark compares with it; one small package
          parallel # GNU parallel: the README's recipe for many machines, and its test
          chromium # headless: the pages' rendering before and after a run, with protections
          clang libclang-rt-dev # clang and libFuzzer: the fuzz preset
          clang-format) # the formatting guard of CI
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
# The Russian locale, for the C library's words in error boxes and their test.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8'; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
