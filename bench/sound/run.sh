#!/usr/bin/env bash
# VelkBox's sound against LOVE 11 (OpenAL Soft) in one run: 16 looped
# sources at 22,050, 44,100 and 48,000 Hz, played through a real output for
# SECONDS of wall time each, and the process CPU time per second of audio.
# VelkBox plays through SDL's disk driver, LOVE through OpenAL Soft's wave
# writer, both into /dev/null at 48,000 Hz, so neither waits on a sound card.
# Also printed: the VelkBox mixer alone, mixing offline as fast as it can.
#
#   bench/sound/run.sh [BUILD_DIR]
#
# Env: SECONDS_EACH (10), REPS (3; the median is reported). Needs Debian's
# love and python3.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-build}" && pwd)
SECONDS_EACH=${SECONDS_EACH:-10}
REPS=${REPS:-3}

SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
export XDG_RUNTIME_DIR=$SCRATCH XDG_DATA_HOME=$SCRATCH/data

# The sources: two seconds each of a few sines, mono and stereo, at the
# three rates in turn.
python3 - "$SCRATCH" <<'PY'
import math, struct, sys, wave
rates = [22050, 44100, 48000]
for i in range(16):
    rate = rates[i % 3]
    channels = 1 + (i % 2)
    frames = 2 * rate
    data = bytearray()
    for n in range(frames):
        t = n / rate
        v = 0.3 * math.sin(2 * math.pi * (220 + 37 * i) * t) + 0.2 * math.sin(2 * math.pi * (1375 + 91 * i) * t)
        data += struct.pack('<h', int(v * 32767)) * channels
    with wave.open(f"{sys.argv[1]}/source{i + 1:02d}.wav", "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(data))
PY

cat > "$SCRATCH/alsoft.conf" <<'CONF'
[general]
drivers = wave
frequency = 48000
channels = stereo
[wave]
file = /dev/null
CONF

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

velk=""; love_=""
for ((r = 1; r <= REPS; r++)); do
    velk+=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
        "$BUILD/bin/sound_bench" "$SCRATCH" "$SECONDS_EACH" 2>/dev/null)$'\n'
    love_+=$(ALSOFT_CONF=$SCRATCH/alsoft.conf love "$HERE/love" "$SCRATCH" "$SECONDS_EACH" 2>/dev/null |
        grep '^engine=')$'\n'
done

pick() { printf '%s' "$velk" | grep "mode=$1 reverbs=$2 " | field cpu_per_audio_s | median; }
off_offline=$(pick offline 0)
rev_offline=$(pick offline 2)
off_device=$(pick device 0)
rev_device=$(pick device 2)
love_cpu=$(printf '%s' "$love_" | field cpu_per_audio_s | median)

printf '%-28s | %22s | %s\n' case "cpu s per audio s" "vs LOVE"
row() { printf '%-28s | %22.5f | %s\n' "$1" "$2" "$(awk -v a="$2" -v b="$love_cpu" 'BEGIN { printf "%.2f", a / b }')"; }
row "love (OpenAL), 16 sources" "$love_cpu"
row "velk device, reverbs off" "$off_device"
row "velk device, 2 reverbs" "$rev_device"
row "velk mixer offline, off" "$off_offline"
row "velk mixer offline, 2 rev" "$rev_offline"
awk -v a="$off_device" -v b="$love_cpu" -v r="$rev_device" 'BEGIN {
    printf "goal reverbs off <= 0.5 x LOVE: %.2f x (%s)\n", a / b, (a <= 0.5 * b) ? "met" : "not met";
    printf "goal 2 reverbs < 3%% of a core: %.2f %% (%s)\n", 100 * r, (r < 0.03) ? "met" : "not met" }'
