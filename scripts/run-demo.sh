#!/bin/sh
# Runs the demo game. On a machine without a display the demo runs under Xvfb,
# so a newcomer on a server still sees it work.
set -eu
runner=$(realpath "$1")
game=$2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$runner" "$game"
fi
exec "$runner" "$game"
