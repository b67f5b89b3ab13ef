#!/usr/bin/env bash
# VelkBox against LOVE 11's ParticleSystem with the same number of live
# particles, in one run and one Xvfb: N = 10,000 and 50,000 particles of one
# 8 x 8 texture under gravity and one magnet, over the whole 1280 x 720
# window, each living 3 s.
#
# - VelkBox plays game/ with the real runner: its Main.lua loads
#   particles.scene, keeps N particles alive and runs the application's main
#   loop until --frames ends it; the frame times are the engine's own frame
#   timer's, written by --frame-times.
# - LOVE plays love/: one ParticleSystem doing the same kind of work.
# - particles_cpu runs the same scene without the main loop and measures the
#   main thread's CPU time per particle: simulation (the emitter's update) and
#   submission (its quads handed to the renderer, and on to OpenGL).
#
# Prints each one's mean and 95th-percentile frame time, mean CPU time of a
# frame (all threads: on a busy machine a steadier measure of the work than
# the frame time) and live particle count, LOVE's own update and submit
# milliseconds, the ratios VelkBox / LOVE of the mean frame times (the goal
# at 50,000 is at most 0.5) and of the CPU times, VelkBox's CPU
# microseconds per particle for simulation (sim_us), submission (sub_us) and
# the last hand-off to OpenGL (gl_us; see ParticlesCpu.cpp for what falls
# where), and the CPU time of a VelkBox frame: all of the process's threads
# (cpu_ms), the main thread (main_ms: the engine, and OpenGL's vertex work
# done there) and the rest (raster_ms: Mesa's llvmpipe rasterizer threads).
#
#   bench/particles/run.sh [BUILD_DIR]        (default: build)
#
# Env: REPS (default 3; the cases alternate the engines, the median of the
# runs is reported), CASES (regex on N, e.g. '^50000$'), FRAMES_MULT, WARMUP
# (frames left out at the start, default 30).
# Needs Debian's love (scripts/install-deps.sh installs it), xvfb, xauth.
# Mesa's llvmpipe renders on two threads: run nothing else meanwhile.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-build}" && pwd)
REPS=${REPS:-3}
CASES=${CASES:-.}
FRAMES_MULT=${FRAMES_MULT:-1}
WARMUP=${WARMUP:-30}

if [ -z "${PARTICLES_IN_XVFB:-}" ]; then
    export PARTICLES_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" "$0" "$@"
fi
export SDL_VIDEODRIVER=x11

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# Each game reads its texture (and VelkBox its scene) from its own folder;
# the runner keeps its instance lock and data under the scratch folder.
mkdir -p "$WORK/love" "$WORK/velk" "$WORK/runtime" "$WORK/data"
chmod 700 "$WORK/runtime"
cp "$HERE"/love/*.lua "$HERE/particle.png" "$WORK/love/"
cp "$HERE"/game/* "$HERE/particle.png" "$WORK/velk/"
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

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); reps: $REPS"
printf '%-6s | %9s %9s %9s %7s | %9s %9s %9s %7s %8s %8s | %9s %9s | %8s %8s %8s | %8s %8s %8s\n' \
    n velk_mean velk_p95 velk_cpu velk_n love_mean love_p95 love_cpu love_n love_upd love_sub \
    velk/love cpu_ratio sim_us sub_us gl_us cpu_ms main_ms raster_ms
for n in 10000 50000; do
    echo "$n" | grep -Eq -- "$CASES" || continue
    frames=$(awk -v n="$n" -v m="$FRAMES_MULT" 'BEGIN { f = n >= 50000 ? 40 : 80; f = int(f * m); print f < 5 ? 5 : f }')
    echo "return { count = $n, warmup = $WARMUP }" > "$WORK/velk/Count.lua"
    velk=""; love_=""; cpu=""
    for ((r = 1; r <= REPS; r++)); do
        rm -f "$WORK/times.txt"
        line=$("$BUILD/bin/VelkBox" --frames $((WARMUP + frames)) --frame-times "$WORK/times.txt" \
            "$WORK/velk" 2>/dev/null | grep '^engine=')
        velk+="$(frame_stats "$WORK/times.txt") ${line#engine=velkbox }"$'\n'
        love_+=$(cd "$WORK" && love love "$n" "$frames" "$WARMUP" 2>/dev/null | grep '^engine=')$'\n'
        cpu+=$("$BUILD/bin/particles_cpu" "$WORK/velk" "$n" 20 2>/dev/null | grep '^engine=')$'\n'
    done
    vm=$(printf '%s' "$velk" | field mean_ms | median)
    vp=$(printf '%s' "$velk" | field p95_ms | median)
    vc=$(printf '%s' "$velk" | field cpu_ms | median)
    vn=$(printf '%s' "$velk" | field live_particles | median)
    lm=$(printf '%s' "$love_" | field mean_ms | median)
    lp=$(printf '%s' "$love_" | field p95_ms | median)
    lc=$(printf '%s' "$love_" | field cpu_ms | median)
    ln=$(printf '%s' "$love_" | field live_particles | median)
    lu=$(printf '%s' "$love_" | field update_ms | median)
    ls_=$(printf '%s' "$love_" | field submit_ms | median)
    cs=$(printf '%s' "$cpu" | field simulate_us | median)
    cb=$(printf '%s' "$cpu" | field submit_us | median)
    cg=$(printf '%s' "$cpu" | field gl_us | median)
    cf=$(printf '%s' "$cpu" | field frame_cpu_ms | median)
    cm=$(printf '%s' "$cpu" | field main_cpu_ms | median)
    printf '%-6s | %9.2f %9.2f %9.2f %7d | %9.2f %9.2f %9.2f %7d %8.2f %8.2f | %9.2f %9.2f | %8.4f %8.4f %8.4f | %8.2f %8.2f %8.2f\n' \
        "$n" "$vm" "$vp" "$vc" "$vn" "$lm" "$lp" "$lc" "$ln" "$lu" "$ls_" \
        "$(awk -v a="$vm" -v b="$lm" 'BEGIN { print a / b }')" \
        "$(awk -v a="$vc" -v b="$lc" 'BEGIN { print (b > 0 ? a / b : 0) }')" "$cs" "$cb" "$cg" "$cf" \
        "$cm" "$(awk -v f="$cf" -v m="$cm" 'BEGIN { print f - m }')"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
