#!/usr/bin/env bash
# x11-session.sh start|stop DIR: a private X server (Xvfb, on the first free display, which
# it picks itself) with the openbox window manager, for the tests of the real program on X11.
# The display number is left in DIR/display; the servers' output in DIR/log.
set -euo pipefail

readonly action=${1:?usage: $0 start|stop DIR} dir=${2:?usage: $0 start|stop DIR}

# The pid in DIR/NAME.pid, when that process still runs the program named.
running_pid() {
    local pid
    pid=$(cat "$dir/$1.pid" 2>/dev/null) || return 1
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -qF -- "$2" || return 1
    echo "$pid"
}

stop_one() {
    local pid
    if pid=$(running_pid "$1" "$2"); then
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/$1.pid"
}

stop() {
    stop_one openbox openbox
    stop_one xvfb Xvfb
    rm -f "$dir/display"
}

start() {
    stop
    mkdir -p "$dir/log" "$dir/home"
    rm -f "$dir/display"

    # -displayfd: the server takes a free display number and writes it when it is ready.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$dir/display" </dev/null >"$dir/log/xvfb.out" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    for _ in $(seq 100); do
        [[ -s $dir/display ]] && break
        sleep 0.1
    done
    if [[ ! -s $dir/display ]]; then
        cat "$dir/log/xvfb.out" >&2
        echo "x11-session: Xvfb did not start" >&2
        stop
        return 1
    fi
    local display
    display=:$(tr -d '[:space:]' <"$dir/display")

    # A home of its own, so that no user's window manager settings come in. Its start-up
    # command runs once it manages windows; its check window appears before that.
    rm -f "$dir/openbox-ready"
    HOME=$dir/home DISPLAY=$display setsid openbox --startup "touch $(printf %q "$dir/openbox-ready")" \
        </dev/null >"$dir/log/openbox.out" 2>&1 &
    echo $! >"$dir/openbox.pid"
    for _ in $(seq 100); do
        [[ -e $dir/openbox-ready ]] && { echo "x11-session: Xvfb with openbox on $display"; return 0; }
        sleep 0.1
    done
    cat "$dir/log/openbox.out" >&2
    echo "x11-session: openbox did not start on $display" >&2
    stop
    return 1
}

case $action in
    start) start ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
