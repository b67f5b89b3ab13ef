#!/bin/sh
# Installs the Debian packages that building, testing and running the demo need.
# Quiet and quick when everything is present; runs apt-get update only when
# something is missing; uses sudo when not run as root.
set -eu

PACKAGES="
cmake ninja-build pkg-config g++ make
liblua5.1-0-dev libtolua++5.1-dev
libsdl2-dev libx11-dev libepoxy-dev libpng-dev zlib1g-dev
libtheora-dev libogg-dev libsndfile1-dev libsamplerate0-dev
libfreetype-dev fonts-dejavu-core
libgtest-dev libbenchmark-dev
nlohmann-json3-dev nodejs
xvfb xauth libgl1-mesa-dri xdotool
ffmpeg
python3 python3-pil sox libsox-fmt-all
love libmimalloc-dev
"

missing=""
for p in $PACKAGES; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $p" ;;
    esac
done

# The script debugger's end-to-end test runs a DAP client under Node.js;
# NodeSource's nodejs brings npm with it, Debian's has it apart.
command -v npm >/dev/null 2>&1 || missing="$missing npm"

[ -z "$missing" ] && exit 0

echo "install-deps: installing$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
