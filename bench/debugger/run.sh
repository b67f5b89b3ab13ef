#!/bin/sh
# The runner's start-up with the script debugger's context against the start
# without it, measured in one run: a plain start (the context only looks
# for the token and passes through) and a start with the adapter's token but
# nothing listening on the port (the connection is refused). Rounds
# alternate so that a busy machine weighs on both alike.
#
# bench/debugger/run.sh [build folder] [rounds]
set -eu
build=${1:-build}
rounds=${2:-30}
velkbox=$(realpath "$build/bin/VelkBox")
game=$(dirname "$(realpath "$0")")/game
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_RUNTIME_DIR="$home" XDG_DATA_HOME="$home" VELKBOX_NO_DIALOGS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
token=$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')
# A port nothing listens on: one the system just handed out and took back.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

now() { date +%s%N; }
plain=0; refused=0
i=0
while [ "$i" -lt "$rounds" ]; do
    t0=$(now); "$velkbox" "$game" >/dev/null 2>&1; t1=$(now)
    VELKBOX_DEBUG_TOKEN=$token VELKBOX_DEBUG_PORT=$port "$velkbox" "$game" >/dev/null 2>&1; t2=$(now)
    plain=$((plain + t1 - t0)); refused=$((refused + t2 - t1))
    i=$((i + 1))
done
awk -v p="$plain" -v r="$refused" -v n="$rounds" 'BEGIN {
    printf "plain start:                     %8.2f ms\n", p / n / 1e6
    printf "token, nothing listening:        %8.2f ms  (%.3f x plain)\n", r / n / 1e6, r / p
}'
