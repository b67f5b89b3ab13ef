#!/bin/sh
# Synthesises the demo's sounds with sox (Debian's sox and libsox-fmt-all):
# the catch chime, the bomb's thud, the interface click, the game-over
# phrase and a short looping tune. Writes into ../game/sounds.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../game/sounds"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
rate=22050

note() { # note FILE SECONDS PITCH [VOICE]
    sox -n -r $rate -c 1 "$1" synth "$2" "${4:-pluck}" "$3" fade 0 "$2" "$(awk "BEGIN { print $2 * 0.6 }")"
}

# Catch: two quick rising bell notes.
note "$work/c1.wav" 0.09 E6 sine
note "$work/c2.wav" 0.22 B6 sine
sox "$work/c1.wav" "$work/c2.wav" "$work/catch.wav"
sox "$work/catch.wav" -C 4 "$out/catch.ogg" gain -n -3 reverb 30

# Bomb: low brown noise falling off.
sox -n -r $rate -c 1 "$out/bomb.ogg" synth 0.5 brownnoise synth 0.5 sine amod 60 \
    lowpass 500 fade 0 0.5 0.45 gain -n -2

# Click: a short tick.
sox -n -r $rate -c 1 "$out/click.ogg" synth 0.04 square A5 fade 0 0.04 0.03 gain -n -10

# Game over: three falling notes.
note "$work/g1.wav" 0.25 G4 pluck
note "$work/g2.wav" 0.25 E4 pluck
note "$work/g3.wav" 0.6 C4 pluck
sox "$work/g1.wav" "$work/g2.wav" "$work/g3.wav" "$out/gameover.ogg" gain -n -3 reverb 40

# The tune: C, A minor, F, G arpeggiated in eighths over a soft bass, 6.4 s
# that loop without a seam.
i=0
for chord in "C5 E5 G5 C6 G5 E5 C5 E5" "A4 C5 E5 A5 E5 C5 A4 C5" \
             "F4 A4 C5 F5 C5 A4 F4 A4" "G4 B4 D5 G5 D5 B4 G4 B4"; do
    for pitch in $chord; do
        note "$work/m$(printf %03d $i).wav" 0.2 "$pitch" pluck
        i=$((i + 1))
    done
done
sox "$work"/m*.wav "$work/melody.wav"
for root in C3 A2 F2 G2; do
    sox -n -r $rate -c 1 "$work/b_$root.wav" synth 1.6 triangle "$root" fade 0.05 1.6 0.3
done
sox "$work/b_C3.wav" "$work/b_A2.wav" "$work/b_F2.wav" "$work/b_G2.wav" "$work/bass.wav"
sox -m -v 0.8 "$work/melody.wav" -v 0.5 "$work/bass.wav" "$work/tune.wav"
sox "$work/tune.wav" -C 3 "$out/music.ogg" gain -n -4
