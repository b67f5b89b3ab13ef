#!/bin/sh
# Packs a game folder into release/contents.dat, lists what went in, and
# plays the packed game: the release folder holds nothing but that file.
#   sh pack.sh StarGarden              (velkpack and VelkBox on the PATH)
# Options after the folder go to VelkBox, for example --frames 100.
set -eu
game=$1
shift
rm -rf release
mkdir release
velkpack create release/contents.dat "$game"
velkpack list release/contents.dat
VelkBox "$@" release
