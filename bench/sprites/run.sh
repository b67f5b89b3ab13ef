#!/usr/bin/env bash
# VelkBox against LOVE 11 on the same animated-sprites scene, in one run and
# one Xvfb: N = 1,000, 10,000 and 50,000 sprites drawn at 32 x 32 and 8 x 8
# from one texture. Prints each engine's mean and 95th-percentile frame time,
# VelkBox's main-thread CPU time per sprite for the update and the draw
# submission, and the VelkBox / LOVE ratio of the mean frame times.
#
#   bench/sprites/run.sh [BUILD_DIR]        (default: build)
#
# Env: REPS (default 3; each case alternates the engines, the median of the
# runs is reported), CASES (regex on "N-SIZE", e.g. '^10000-'), FRAMES_MULT.
# Needs Debian's love (scripts/install-deps.sh installs it), xvfb, xauth.
# Mesa's llvmpipe renders on two threads: run nothing else meanwhile.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-build}
BENCH=$(cd "$BUILD" && pwd)/bin/sprites_bench
REPS=${REPS:-3}
CASES=${CASES:-.}
FRAMES_MULT=${FRAMES_MULT:-1}

if [ -z "${SPRITES_IN_XVFB:-}" ]; then
    export SPRITES_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" "$0" "$@"
fi
export SDL_VIDEODRIVER=x11

# The LOVE game reads its texture from its own folder.
GAME=$(mktemp -d)
trap 'rm -rf "$GAME"' EXIT
cp "$HERE"/love/*.lua "$HERE/sprite.png" "$GAME/"

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

printf '%-12s | %9s %9s | %9s %9s | %11s | %7s\n' case velk_mean velk_p95 love_mean love_p95 \
    velk_us/spr ratio
for n in 1000 10000 50000; do
    for size in 32 8; do
        label="$n-$size"
        echo "$label" | grep -Eq -- "$CASES" || continue
        frames=$(awk -v n="$n" -v m="$FRAMES_MULT" 'BEGIN { f = n >= 50000 ? 30 : n >= 10000 ? 60 : 200; f = int(f * m); print f < 5 ? 5 : f }')
        velk=""; love_=""
        for ((r = 1; r <= REPS; r++)); do
            velk+=$("$BENCH" "$HERE" "$n" "$size" "$frames" 2>/dev/null | grep '^engine=')$'\n'
            love_+=$(love "$GAME" "$n" "$size" "$frames" 2>/dev/null | grep '^engine=')$'\n'
        done
        vm=$(printf '%s' "$velk" | field mean_ms | median)
        vp=$(printf '%s' "$velk" | field p95_ms | median)
        vc=$(printf '%s' "$velk" | field cpu_us_per_sprite | median)
        lm=$(printf '%s' "$love_" | field mean_ms | median)
        lp=$(printf '%s' "$love_" | field p95_ms | median)
        ratio=$(awk -v a="$vm" -v b="$lm" 'BEGIN { printf "%.2f", a / b }')
        printf '%-12s | %9.2f %9.2f | %9.2f %9.2f | %11.3f | %7s\n' "$label" "$vm" "$vp" "$lm" "$lp" \
            "$vc" "$ratio"
    done
done
