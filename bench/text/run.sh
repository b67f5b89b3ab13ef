#!/usr/bin/env bash
# VelkBox against LOVE 11 on the same text scene, in one run and one Xvfb:
# 1,000 short strings ("Score 00001!") moving and
# bouncing, VelkBox as a Lua game (Main.lua here) with text actors in its
# system font, LOVE with love.graphics.print (the love-sprites game's
# "text" mode). Prints each engine's mean and median frame time and the
# VelkBox / LOVE ratio of the means.
#
#   bench/text/run.sh [BUILD_DIR] [LOVE_GAME_DIR]
#
# BUILD_DIR defaults to build; LOVE_GAME_DIR to ../shared/bench/love-sprites
# beside the repository. Env: REPS (3; the engines alternate, the median of
# the runs is reported), N (1000), FRAMES (300). Needs Debian's love, xvfb,
# xauth. Mesa's llvmpipe renders on two threads: run nothing else meanwhile.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-build}" && pwd)
LOVE_GAME=${2:-$HERE/../../../shared/bench/love-sprites}
REPS=${REPS:-3}
N=${N:-1000}
FRAMES=${FRAMES:-300}

if [ -z "${TEXT_IN_XVFB:-}" ]; then
    export TEXT_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" "$0" "$@"
fi
export SDL_VIDEODRIVER=x11
# The runner takes an instance lock and writes profiles: keep them here.
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
export XDG_RUNTIME_DIR=$SCRATCH XDG_DATA_HOME=$SCRATCH/data
cp "$HERE/Main.lua" "$SCRATCH/"

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

velk=""; love_=""
for ((r = 1; r <= REPS; r++)); do
    velk+=$(BENCH_N=$N BENCH_FRAMES=$FRAMES "$BUILD/bin/VelkBox" "$SCRATCH" 2>/dev/null |
        grep '^engine=')$'\n'
    love_+=$(love "$LOVE_GAME" text "$N" "$FRAMES" 2>/dev/null | grep '^engine=')$'\n'
done
vm=$(printf '%s' "$velk" | field mean_ms | median)
vd=$(printf '%s' "$velk" | field median_ms | median)
lm=$(printf '%s' "$love_" | field mean_ms | median)
ld=$(printf '%s' "$love_" | field median_ms | median)
ratio=$(awk -v a="$vm" -v b="$lm" 'BEGIN { printf "%.2f", a / b }')
printf '%-10s | %10s %11s | %10s %11s | %7s\n' case velk_mean velk_median love_mean love_median ratio
printf '%-10s | %10.2f %11.2f | %10.2f %11.2f | %7s\n' "text-$N" "$vm" "$vd" "$lm" "$ld" "$ratio"
