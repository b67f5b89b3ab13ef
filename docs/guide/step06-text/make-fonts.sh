#!/bin/sh
# Renders the game's two fonts from DejaVu (Debian's fonts-dejavu-core)
# with fontgen: Fonts/Title for the title, and Fonts/Default, which every
# text without a font name of its own uses. Run it in the game's folder:
#   sh make-fonts.sh path/to/fontgen
set -eu
fontgen=${1:-fontgen}
dejavu=/usr/share/fonts/truetype/dejavu
"$fontgen" $dejavu/DejaVuSans-Bold.ttf 40 Fonts/Title --chars 32-126
"$fontgen" $dejavu/DejaVuSans.ttf 17 Fonts/Default --chars 32-126,160-255
