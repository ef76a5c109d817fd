#!/usr/bin/env bash
# Driverless (IPP Everywhere) printers of the print tests' own: CUPS's ippeveprinter behind
# queues made as Debian makes them for such printers (lpadmin -m everywhere), on a private
# scheduler. The printers announce themselves over DNS-SD, which speaks multicast, so all of it
# runs in a network namespace that has only the loopback interface, with a system bus and an
# avahi daemon of its own: nothing it sends can leave the machine. Making the namespace needs
# root; as another user (or where namespaces cannot be made) nothing is started, and the tests
# say why and are skipped.
#
#   driverless-printers.sh start DIR          namespace, bus, avahi, scheduler and printers
#   driverless-printers.sh stop DIR           stops all of it
#   driverless-printers.sh run DIR CMD...     CMD inside the namespace; exit 77 (skipped) without
#   driverless-printers.sh printer-off DIR Q  the printer of queue Q switched off (killed)
#   driverless-printers.sh printer-on DIR Q   and on again, at the same address, its jobs forgotten
#   driverless-printers.sh paper DIR Q LEVEL  sheets in its tray, by its own media page (0: empty)
#
# Clients reach the scheduler with CUPS_SERVER=DIR/cups/sock and CUPS_SERVERROOT=DIR/cups/conf.
# Its queues, each a printer of its own:
#   a4      the default, A4 paper (the attributes in driverless-a4.conf)
#   letter  ippeveprinter's own Letter printer
#   login   A4, asks for a name and password before it prints (-A)
#   restart A4, for the one test that switches it off and on during a job: CUPS keeps the sign of
#           a printer that forgot a job on the queue for good
set -euo pipefail

export PATH=/usr/sbin:/usr/bin:/sbin:/bin${PATH:+:$PATH}

Here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly Here
readonly PrivateCups=$Here/private-cupsd.sh
readonly A4Attributes=$Here/driverless-a4.conf
readonly SkipStatus=77
readonly Marker=.kyusei-driverless
readonly Queues=(a4 letter login restart)

die() { echo "driverless-printers: $*" >&2; exit 1; }

[[ $# -ge 2 ]] || die "usage: $0 start|stop|run|printer-off|printer-on|paper DIR ..."
action=$1
dir=${2%/}
shift 2
[[ $dir == /* && $dir != / ]] || die "DIR must be an absolute folder: $dir"

# Ports inside the namespace, which has them all to itself.
port_of() {
    case $1 in
        a4) echo 8631 ;;
        letter) echo 8632 ;;
        login) echo 8633 ;;
        restart) echo 8634 ;;
        *) die "no such printer: $1" ;;
    esac
}

# The pid recorded as NAME, while that process still runs the command it was started with.
running() {
    local pid
    pid=$(cat "$dir/pids/$1" 2>/dev/null) || return 1
    [[ $pid =~ ^[0-9]+$ ]] && [[ -r /proc/$pid/cmdline ]] || return 1
    tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "$(cat "$dir/pids/$1.command")" || return 1
    echo "$pid"
}

# remember NAME PID WORDS: PID runs a command with WORDS in it.
remember() {
    echo "$2" >"$dir/pids/$1"
    echo "$3" >"$dir/pids/$1.command"
}

# Whether pid runs; one that has ended but was not reaped yet (its starter is gone) does not.
alive() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ $state != Z* ]]
}

# end NAME [SIGNAL]: the process remembered as NAME ends, by SIGNAL (TERM) or, after five
# seconds, by KILL.
end() {
    local pid
    pid=$(running "$1") || { rm -f "$dir/pids/$1" "$dir/pids/$1.command"; return 0; }
    kill "-${2:-TERM}" "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
        alive "$pid" || break
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "$dir/pids/$1" "$dir/pids/$1.command"
}

inside() {
    local holder
    holder=$(running namespace) || die "the namespace is not there"
    nsenter -t "$holder" -n -m -- "$@"
}

# Started inside the namespace, in the background, remembered as NAME: WORDS identify it.
launch() {
    local name=$1 words=$2 holder
    shift 2
    holder=$(running namespace)
    setsid nsenter -t "$holder" -n -m -- "$@" </dev/null >"$dir/log/$name.out" 2>&1 &
    remember "$name" $! "$words"
}

# Fails unless the namespace has the loopback interface and nothing else, and is not the
# machine's own.
verify_only_loopback() {
    local holder links
    holder=$(running namespace)
    [[ $(readlink "/proc/$holder/ns/net") != $(readlink /proc/self/ns/net) ]] \
        || die "the namespace shares the machine's network"
    links=$(inside ip -o link show | awk -F': ' '{print $2}')
    [[ $links == lo ]] || die "the namespace has other interfaces than lo: $(echo $links)"
    inside ip -o addr show | awk '{print $4}' | grep -qvE '^(127\.|::1/)' \
        && die "the namespace has addresses other than loopback"
    return 0
}

start_namespace() {
    # Network with only lo, and a /run of its own for the bus and avahi.
    setsid unshare -n -m --propagation private -- sh -c \
        'ip link set lo up && mount -n -t tmpfs -o mode=755 tmpfs /run &&
         mkdir -p /run/dbus /run/avahi-daemon && exec sleep infinity' </dev/null \
        >"$dir/log/namespace.out" 2>&1 &
    remember namespace $! "sleep infinity"
    for _ in $(seq 100); do
        # Ready once lo is up and /run is the namespace's own.
        if running namespace >/dev/null && inside ip -o link show lo 2>/dev/null | grep -q UP &&
            inside test -d /run/avahi-daemon 2>/dev/null; then
            return 0
        fi
        sleep 0.05
    done
    cat "$dir/log/namespace.out" >&2
    die "the namespace did not come up"
}

start_bus_and_avahi() {
    cat >"$dir/conf/system-bus.conf" <<'EOF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
    cat >"$dir/conf/avahi-daemon.conf" <<'EOF'
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
enable-reflector=no
EOF
    launch bus "$dir/conf/system-bus.conf" dbus-daemon --config-file="$dir/conf/system-bus.conf" --nofork --nopidfile
    for _ in $(seq 100); do
        inside test -S /run/dbus/system_bus_socket && break
        sleep 0.05
    done
    inside test -S /run/dbus/system_bus_socket || die "the system bus did not start"
    # Checked again just before anything multicast starts.
    verify_only_loopback
    launch avahi avahi-daemon avahi-daemon -f "$dir/conf/avahi-daemon.conf" \
        --no-drop-root --no-chroot --no-rlimits
    for _ in $(seq 100); do
        inside avahi-daemon --check 2>/dev/null && return 0
        sleep 0.05
    done
    cat "$dir/log/avahi.out" >&2
    die "avahi did not start"
}

# A new spool folder for each start: a printer started again numbers its jobs from 1 again.
start_printer() {
    local queue=$1 port spool options=()
    port=$(port_of "$queue")
    spool=$dir/printers/$queue-$(date +%s%N)
    mkdir -p "$spool"
    case $queue in
        a4 | restart) options=(-a "$A4Attributes") ;;
        letter) options=(-f "application/pdf,image/pwg-raster,image/urf") ;;
        login) options=(-A -a "$A4Attributes") ;;
    esac
    # Its DNS-SD name is not the queue's, so that no client takes one for the other.
    launch "printer-$queue" "Kyusei-$queue" \
        ippeveprinter -k -d "$spool" -p "$port" "${options[@]}" "Kyusei-$queue"
    for _ in $(seq 100); do
        # Any answer will do: the one that asks for a login answers 401.
        [[ $(inside curl -s -o /dev/null -w '%{http_code}' "http://localhost:$port/") != 000 ]] &&
            return 0
        running "printer-$queue" >/dev/null || break
        sleep 0.05
    done
    tail -20 "$dir/log/printer-$queue.out" >&2
    die "printer $queue did not start"
}

scheduler() {
    inside env CUPS_SERVER="$dir/cups/sock" CUPS_SERVERROOT="$dir/cups/conf" "$@"
}

# Why the printers cannot run here, for their tests to say as they skip.
unavailable() {
    echo "$1" >"$dir/unavailable"
    echo "driverless-printers: $1; their tests skip" >&2
}

start() {
    stop
    # Only a folder made by this script is ever emptied.
    if [[ -e $dir ]]; then
        # Its folder of pids marks it as well.
        [[ -f $dir/$Marker || -d $dir/pids || -z $(ls -A "$dir") ]] ||
            die "$dir exists and was not made by this script"
        rm -rf "${dir:?}"
    fi
    mkdir -p "$dir"/{conf,log,pids,printers}
    touch "$dir/$Marker"
    if [[ $(id -u) -ne 0 ]]; then
        unavailable "needs root: the driverless printers run in a network namespace of their own"
        return 0
    fi
    if ! unshare -n -m --propagation private true 2>/dev/null; then
        unavailable "no network namespace can be made here (a container without the right to)"
        return 0
    fi
    for tool in ippeveprinter avahi-daemon dbus-daemon nsenter unshare ip curl; do
        command -v "$tool" >/dev/null ||
            die "$tool is missing (Debian packages cups-ipp-utils, avahi-daemon, dbus-daemon, util-linux, iproute2, curl)"
    done
    start_namespace
    verify_only_loopback
    start_bus_and_avahi
    for queue in "${Queues[@]}"; do
        start_printer "$queue"
    done
    scheduler bash "$PrivateCups" start "$dir/cups" --no-queues
    for queue in "${Queues[@]}"; do
        scheduler lpadmin -p "$queue" -E -v "ipp://localhost:$(port_of "$queue")/ipp/print" -m everywhere \
            || die "cannot make queue $queue"
    done
    scheduler lpadmin -d a4
}

stop() {
    [[ -d $dir/pids ]] || return 0
    if running namespace >/dev/null; then
        scheduler bash "$PrivateCups" stop "$dir/cups" || true
    fi
    for queue in "${Queues[@]}"; do
        end "printer-$queue"
    done
    end avahi
    end bus
    end namespace
}

# The tray of the printer's first paper source, as its media page sets it.
paper() {
    local queue=$1 level=$2 port page index size type
    port=$(port_of "$queue")
    page=$(inside curl -sf "http://localhost:$port/media") || die "no media page for $queue"
    page=$(sed 's/</\n</g' <<<"$page")
    index=$(grep -m1 -o 'select name="size[0-9]*' <<<"$page" | grep -o '[0-9]*$')
    [[ -n $index ]] || die "printer $queue has no paper source to fill"
    # What the tray holds stays; only its level changes.
    size=$(sed -n "/<select name=\"size$index\"/,/<\/select>/p" <<<"$page" |
        sed -n 's/^<option selected>\(.*\)$/\1/p' | head -1)
    type=$(sed -n "/<select name=\"type$index\"/,/<\/select>/p" <<<"$page" |
        sed -n 's/^<option selected>\(.*\)$/\1/p' | head -1)
    inside curl -sf -o /dev/null \
        "http://localhost:$port/media?size$index=$size&type$index=$type&level$index=$level" \
        || die "printer $queue did not take the paper level"
}

case $action in
    start) start ;;
    stop) stop ;;
    run)
        if ! running namespace >/dev/null; then
            [[ -f $dir/unavailable ]] || die "the driverless printers are not running in $dir"
            cat "$dir/unavailable" >&2
            exit $SkipStatus
        fi
        exec nsenter -t "$(running namespace)" -n -m -- "$@"
        ;;
    # As its power goes: no goodbye to anyone.
    printer-off) end "printer-$1" KILL ;;
    printer-on) start_printer "$1" ;;
    paper) paper "$1" "$2" ;;
    *) die "unknown action $action" ;;
esac
