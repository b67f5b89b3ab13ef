#!/bin/sh
# One private X server for the tests that open real windows.
#
#   xvfb-fixture.sh start STATE_FILE   starts Xvfb on a free display, waits until
#                                      it accepts connections and writes
#                                      "DISPLAY PID" to STATE_FILE
#   xvfb-fixture.sh stop STATE_FILE    ends the server named in STATE_FILE
#
# Xvfb picks the display number itself (-displayfd) and reports it only once
# it listens, so two test runs on one machine never collide.
set -eu

action=${1:?usage: xvfb-fixture.sh start|stop STATE_FILE}
state=${2:?usage: xvfb-fixture.sh start|stop STATE_FILE}

stop_server() {
    [ -f "$state" ] || return 0
    pid=$(cut -d' ' -f2 "$state")
    rm -f "$state" "$state.log"
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    # Give it a moment to remove its socket and lock file. Its parent is gone,
    # so it may linger as a zombie until someone reaps it: that counts as ended.
    for _ in $(seq 1 50); do
        case $(ps -o stat= -p "$pid" 2>/dev/null) in
            "" | Z*) return 0 ;;
        esac
        sleep 0.05
    done
    kill -9 "$pid" 2>/dev/null || true
}

case "$action" in
start)
    stop_server
    number_file="$state.number"
    log_file="$state.log"
    rm -f "$number_file"
    # Detached, with its output in a file: CTest waits for every process that
    # holds the test's output open, and the server must outlive this step.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
        3>"$number_file" >"$log_file" 2>&1 </dev/null &
    pid=$!
    for _ in $(seq 1 100); do
        if [ -s "$number_file" ] && grep -q '^[0-9][0-9]*$' "$number_file"; then
            echo ":$(cat "$number_file") $pid" >"$state"
            rm -f "$number_file"
            echo "Xvfb :$(cut -d' ' -f1 "$state" | tr -d :) running as $pid"
            exit 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "Xvfb ended before it accepted connections:" >&2
            cat "$log_file" >&2
            exit 1
        fi
        sleep 0.1
    done
    echo "Xvfb did not accept connections within 10 s" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
    ;;
stop)
    stop_server
    ;;
*)
    echo "usage: xvfb-fixture.sh start|stop STATE_FILE" >&2
    exit 2
    ;;
esac
