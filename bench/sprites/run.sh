#!/usr/bin/env bash
# VelkBox against LOVE 11 and against the machine's limit on the same
# animated-sprites scene, in one run and one Xvfb: N = 1,000, 10,000 and
# 50,000 sprites drawn at 32 x 32 and 8 x 8 from one texture.
#
# - VelkBox plays game/ with the real runner: its Main.lua loads the scene
#   file that sprites_scene writes for the case and runs the application's
#   main loop until --frames ends it; the frame times are the engine's own
#   frame timer's, written by --frame-times.
# - LOVE plays love/, the same scene and arithmetic in Lua.
# - The limit (sprites_limit) draws the same triangles from a static vertex
#   buffer in one draw call a frame: no engine, no update. It keeps the heap
#   as VelkBox's GL renderer does; LOVE runs as it ships.
#
# Prints each one's mean and 95th-percentile frame time and the ratios
# VelkBox / LOVE and VelkBox / limit of the mean frame times.
#
#   bench/sprites/run.sh [BUILD_DIR]        (default: build)
#
# Env: REPS (default 3; each case alternates the three, the median of the
# runs is reported), CASES (regex on "N-SIZE", e.g. '^10000-'), FRAMES_MULT,
# WARMUP (frames left out at the start, default 30).
# Needs Debian's love (scripts/install-deps.sh installs it), xvfb, xauth.
# Mesa's llvmpipe renders on two threads: run nothing else meanwhile.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-build}" && pwd)
REPS=${REPS:-3}
CASES=${CASES:-.}
FRAMES_MULT=${FRAMES_MULT:-1}
WARMUP=${WARMUP:-30}

if [ -z "${SPRITES_IN_XVFB:-}" ]; then
    export SPRITES_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" "$0" "$@"
fi
export SDL_VIDEODRIVER=x11

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# Each game reads its texture (and VelkBox its scene) from its own folder;
# the runner keeps its instance lock and data under the scratch folder.
mkdir -p "$WORK/love" "$WORK/velk" "$WORK/runtime" "$WORK/data"
chmod 700 "$WORK/runtime"
cp "$HERE"/love/*.lua "$HERE/sprite.png" "$WORK/love/"
cp "$HERE/game/Main.lua" "$HERE/sprite.png" "$WORK/velk/"
export XDG_RUNTIME_DIR=$WORK/runtime XDG_DATA_HOME=$WORK/data

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
# Mean and 95th percentile (nearest rank) of the frame times after the warm-up.
frame_stats() {
    tail -n +$((WARMUP + 1)) "$1" | sort -g | awk '{ t[NR] = $1; s += $1 } END {
        if (NR == 0) { print "engine=velkbox mean_ms=0 p95_ms=0"; exit }
        r = int(0.95 * NR); if (r < 0.95 * NR) r++; if (r < 1) r = 1
        printf "engine=velkbox mean_ms=%.3f p95_ms=%.3f\n", s / NR, t[r] }'
}

printf '%-9s | %9s %9s | %9s %9s | %9s | %10s %12s\n' case velk_mean velk_p95 love_mean love_p95 \
    limit_mean velk/love velk/limit
for n in 1000 10000 50000; do
    for size in 32 8; do
        label="$n-$size"
        echo "$label" | grep -Eq -- "$CASES" || continue
        frames=$(awk -v n="$n" -v m="$FRAMES_MULT" 'BEGIN { f = n >= 50000 ? 30 : n >= 10000 ? 60 : 200; f = int(f * m); print f < 5 ? 5 : f }')
        "$BUILD/bin/sprites_scene" "$n" "$size" > "$WORK/velk/sprites.scene"
        velk=""; love_=""; limit=""
        for ((r = 1; r <= REPS; r++)); do
            rm -f "$WORK/times.txt"
            "$BUILD/bin/VelkBox" --frames $((WARMUP + frames)) --frame-times "$WORK/times.txt" \
                "$WORK/velk" > /dev/null 2>&1
            velk+=$(frame_stats "$WORK/times.txt")$'\n'
            love_+=$(love "$WORK/love" "$n" "$size" "$frames" "$WARMUP" 2>/dev/null | grep '^engine=')$'\n'
            limit+=$("$BUILD/bin/sprites_limit" "$HERE/sprite.png" "$n" "$size" "$frames" "$WARMUP" \
                2>/dev/null | grep '^engine=')$'\n'
        done
        vm=$(printf '%s' "$velk" | field mean_ms | median)
        vp=$(printf '%s' "$velk" | field p95_ms | median)
        lm=$(printf '%s' "$love_" | field mean_ms | median)
        lp=$(printf '%s' "$love_" | field p95_ms | median)
        xm=$(printf '%s' "$limit" | field mean_ms | median)
        printf '%-9s | %9.2f %9.2f | %9.2f %9.2f | %9.2f | %10.2f %12.2f\n' "$label" "$vm" "$vp" \
            "$lm" "$lp" "$xm" "$(awk -v a="$vm" -v b="$lm" 'BEGIN { print a / b }')" \
            "$(awk -v a="$vm" -v b="$xm" 'BEGIN { print a / b }')"
    done
done
