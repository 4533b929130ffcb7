#!/usr/bin/env bash
# Runs a widget test program in a real X session (Xvfb), as a user sees the window, rather than
# offscreen. Usage: underx_test.sh PROGRAM [ARG...]
set -uo pipefail
if ! command -v xvfb-run >/dev/null; then
    echo "skipped: xvfb-run is not installed (scripts/setup.sh installs it)"
    exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$@"
