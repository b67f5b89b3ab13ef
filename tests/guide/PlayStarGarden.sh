#!/bin/sh
# Plays the guide's finished game (step 8) through real X events: clicks
# "Make a wish" twice, waits until the profile holds both wishes, drags the
# slider's knob to the left end of its rail (the darkest sky) and ends the
# game as a window manager would (SIGTERM, which SDL turns into a close),
# then starts it again for a few frames and saves its last frame as
# shot.png: that second start must find the two wishes (it prints "Welcome
# back" and "Saved 2 wishes ...") and the dark sky.
#   sh PlayStarGarden.sh GAME_DIR      (VelkBox and xdotool on the PATH)
set -eu
game=$1
profile="$XDG_DATA_HOME/Velk Guide/Star Garden/Profile_1.00.dat"

VelkBox --frames 1000000 "$game" &
pid=$!
stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
trap stop EXIT

# Tries a command for up to N tenths of a second; true when it succeeded.
within() {
    tries=$1
    shift
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ $tries -gt 0 ] || return 1
        sleep 0.1
    done
}
# Waits up to 30 seconds for a command to succeed.
await() {
    within 300 "$@" || { echo "PlayStarGarden: gave up waiting for: $*" >&2; exit 1; }
}
# Clicks "Make a wish" until the profile holds the given count. The
# button's middle is at (400, 370) of the 800 x 600 window; the pointer
# moves onto it (the button takes the focus) a moment before the click.
# A click made while the game is still loading its scenes reaches it in
# its first frame together with the pointer's moves, before the button has
# the focus, and does nothing; so a click that brings nothing is made again.
wish() {
    for attempt in 1 2 3 4 5; do
        xdotool mousemove --window "$window" 390 360
        sleep 0.3
        xdotool mousemove --window "$window" 400 370
        sleep 0.5
        xdotool click 1
        echo "wish $1: attempt $attempt" >&2
        if within 50 grep -a "Wishes $1" "$profile"; then
            return 0
        fi
    done
    echo "PlayStarGarden: the button did not count wish $1" >&2
    exit 1
}
await xdotool search --name '^Star Garden$'
window=$(xdotool search --name '^Star Garden$' | head -n 1)
wish 1
wish 2

# The knob stands at the rail's right end, (500, 430).
xdotool mousemove --window "$window" 500 430
sleep 0.5
xdotool mousedown 1
for x in 450 400 350 300 290; do
    xdotool mousemove --window "$window" $x 430
    sleep 0.2
done
xdotool mouseup 1
sleep 0.5
stop
trap - EXIT
grep -a 'Brightness 0.00000' "$profile"

VelkBox --frames 10 --screenshot shot.png "$game"
