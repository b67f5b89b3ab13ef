#!/bin/sh
# Renders the demo's two bitmap fonts with fontgen from DejaVu Sans Bold
# (Debian's fonts-dejavu-core): "Default" for every text and "Title" for the
# big golden titles. Usage: make_fonts.sh PATH/TO/fontgen
set -eu
fontgen=$1
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../game/Fonts"
ttf=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
mkdir -p "$out"
# Latin-1 covers the French texts.
"$fontgen" "$ttf" 36 "$out/Default" --chars 32-126,160-255 --padding 2
"$fontgen" "$ttf" 72 "$out/Title" --chars 32-126,160-255 --padding 2
