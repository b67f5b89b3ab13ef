#!/bin/sh
# Runs the demo game (a folder holding its packed contents.dat). On a machine
# without a display the demo runs under Xvfb for a few seconds, past its
# intro to the menu, and saves its last frame as demo.png, so a newcomer on a
# server still sees it work.
set -eu
runner=$(realpath "$1")
game=$2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    if ! command -v xvfb-run >/dev/null; then
        echo "run-demo: no display and no xvfb-run (package xvfb)" >&2
        exit 1
    fi
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$runner" --frames 400 --screenshot demo.png "$game"
    echo "No display: the demo ran under Xvfb; its last frame is in $(pwd)/demo.png"
    exit 0
fi
exec "$runner" "$game"
